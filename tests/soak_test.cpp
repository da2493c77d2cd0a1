// One game kept alive at its fastest stage for five minutes, in the real event
// loop with its real timers and painting: a tick every 10 ms, obstacle cars
// coming all the time (all beside the player's car, so the game goes on).
// Its memory is sampled every second and must not grow once the first
// seconds are over; no handler may fail.

#include <gtest/gtest.h>

#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/tela.h"
#include "bench/traffic.h"
#include "platform/runtime.h"
#include "tests/support.h"

namespace {

long ResidentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int SecondsToRun()
{
    const char* given = std::getenv("TELA_SOAK_SECONDS");
    return given != nullptr ? std::atoi(given) : 300;
}

TEST(Soak, FiveMinutesAtTenMillisecondTicksMemoryStopsGrowingAndNoHandlerFails)
{
    constexpr int kWarmUpSeconds = 20;
    const int seconds = SecondsToRun();
    ASSERT_GT(seconds, kWarmUpSeconds);
    tests::AllowSeconds(seconds + 120);

    TrafficBesideTheCar traffic;
    platform::RandomSource& previous = platform::UseRandomSource(traffic);
    // Every box, a handler's error box among them, comes here.
    std::vector<std::string> boxes;
    const auto real_box = tests::application->SetMessageBoxHandler(
        [&](std::string_view text, std::string_view, unsigned) {
            boxes.emplace_back(text);
            return platform::IDOK;
        });

    game::Ttela& window = tests::application->CreateForm<game::Ttela>();
    // The score handler, as 71 seconds of play would run it: the last stage.
    for (int tick = 0; tick < 71; ++tick)
        window.timer_scoreTimer(&window.timer_score);
    ASSERT_EQ(window.Timer.Interval(), 10u);

    std::vector<long> resident;
    std::vector<long> heap;
    int obstacle_cells_seen = 0;
    std::string final_score;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        resident.push_back(ResidentKiB());
        heap.push_back(static_cast<long>(mallinfo2().uordblks));
        obstacle_cells_seen += static_cast<int>(tests::CellsHolding(window.mat, "X").size());
        if (static_cast<int>(resident.size()) >= seconds) {
            final_score = window.lbl_score.Caption();
            tests::application->Terminate();
        }
    });
    sampler.start(1000);
    EXPECT_EQ(tests::application->Run(), 0);
    tests::application->SetMessageBoxHandler(real_box);
    platform::UseRandomSource(previous);

    ASSERT_EQ(static_cast<int>(resident.size()), seconds);
    // After the first seconds, resident memory still creeps up by a page
    // now and then as the allocator's pools settle; a leak goes on growing.
    // So the second half of the run may reach at most 256 KiB past the first
    // half's highest, and the heap in use, whose samples swing with the
    // repaint under way, must keep its middle value.
    const std::size_t half = static_cast<std::size_t>(kWarmUpSeconds + seconds) / 2;
    const auto highest = [&](std::size_t from, std::size_t to) {
        return *std::max_element(resident.begin() + static_cast<long>(from), resident.begin() + static_cast<long>(to));
    };
    const auto middle = [&](std::size_t from, std::size_t to) {
        std::vector<long> part(heap.begin() + static_cast<long>(from), heap.begin() + static_cast<long>(to));
        std::nth_element(part.begin(), part.begin() + static_cast<long>(part.size() / 2), part.end());
        return part[part.size() / 2];
    };
    const std::size_t end = resident.size();
    std::printf("resident memory: %ld KiB at 1 s, %ld KiB at %d s, at most %ld KiB up to %zu s, at most %ld KiB "
                "after, %ld KiB at the end\n",
                resident.front(), resident[kWarmUpSeconds - 1], kWarmUpSeconds, highest(kWarmUpSeconds, half),
                half, highest(half, end), resident.back());
    std::printf("heap in use, middle value: %ld bytes up to %zu s, %ld bytes after\n", middle(kWarmUpSeconds, half),
                half, middle(half, end));
    if (std::getenv("TELA_SOAK_SAMPLES") != nullptr) {
        for (std::size_t second = 0; second < end; second += 5)
            std::printf("%zu s: %ld KiB, heap %ld bytes\n", second + 1, resident[second], heap[second]);
    }
    std::printf("score at the end %s, %d obstacle cells seen in %d samples\n", final_score.c_str(),
                obstacle_cells_seen, seconds);
    EXPECT_LE(highest(half, end) - highest(kWarmUpSeconds, half), 256) << "resident memory still grows";
    EXPECT_LE(middle(half, end) - middle(kWarmUpSeconds, half), 128 * 1024) << "the heap in use still grows";
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // The game was alive all along: the score rose once a second, traffic came.
    EXPECT_GE(platform::StrToInt(final_score), 710 + 10 * (seconds - 2));
    EXPECT_GT(obstacle_cells_seen, seconds * 10);
}

} // namespace
