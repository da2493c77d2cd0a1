// The layer's timer: when ticks come, and when they do not.
//
// Timings here only ever bound a tick from below (a busy machine delivers
// late, never early) or allow seconds of slack, so a loaded machine cannot
// make them fail.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/form.h"
#include "platform/interval_timer.h"
#include "tests/support.h"

namespace {

class TimerTest : public ::testing::Test {
protected:
    // Starts the timer, recording when each tick arrives.
    void Start(unsigned interval)
    {
        timer.SetInterval(interval);
        started = Clock::now();
        timer.SetOnTimer([this](platform::Component*) { ticks.push_back(Elapsed()); });
    }

    platform::Form window{*tests::application};
    platform::IntervalTimer timer{window, "timer"};
    using Clock = std::chrono::steady_clock;
    // Milliseconds since `started`.
    long long Elapsed() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
    }

    Clock::time_point started = Clock::now();
    std::vector<long long> ticks;
};

TEST_F(TimerTest, IsCreatedOnWithOneSecond)
{
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 1000u);
}

TEST_F(TimerTest, TimerLeftAtItsDefaultTicksEverySecondOnceItHasAHandler)
{
    started = Clock::now();
    timer.SetOnTimer([this](platform::Component*) { ticks.push_back(Elapsed()); });
    ASSERT_TRUE(tests::RunUntil([&] { return !ticks.empty(); }, 5000));
    EXPECT_GE(ticks.front(), 999);
}

TEST_F(TimerTest, ZeroIntervalDeliversNothing)
{
    Start(0);
    tests::RunFor(100);
    EXPECT_TRUE(ticks.empty());

    timer.SetInterval(10);
    EXPECT_TRUE(tests::RunUntil([&] { return ticks.size() >= 3; }));
}

TEST_F(TimerTest, ChangedIntervalRestartsThePeriod)
{
    Start(5000);
    tests::RunFor(50);
    const long long changed_at = Elapsed();
    timer.SetInterval(300);

    ASSERT_TRUE(tests::RunUntil([&] { return !ticks.empty(); }));
    // A full new period from the change: not 300 ms from the start, and not
    // the old 5 s.
    EXPECT_GE(ticks.front() - changed_at, 299);
    EXPECT_LT(ticks.front() - changed_at, 3000);
}

TEST_F(TimerTest, DisabledTimerDeliversNothing)
{
    Start(10);
    timer.SetEnabled(false);
    tests::RunFor(200);
    EXPECT_TRUE(ticks.empty());

    timer.SetEnabled(true);
    EXPECT_TRUE(tests::RunUntil([&] { return !ticks.empty(); }));
}

TEST_F(TimerTest, TimerSwitchedOffInItsOwnHandlerTicksNoMore)
{
    timer.SetInterval(10);
    int count = 0;
    timer.SetOnTimer([&](platform::Component*) {
        ++count;
        timer.SetEnabled(false);
    });
    ASSERT_TRUE(tests::RunUntil([&] { return count > 0; }));
    tests::RunFor(200);
    EXPECT_EQ(count, 1);
}

TEST_F(TimerTest, LateTicksAreMergedNotQueued)
{
    // The first tick blocks for 200 ms, twenty periods. A timer that queued
    // the ticks it missed would then deliver about twenty at once.
    int count = 0;
    timer.SetInterval(10);
    started = Clock::now();
    timer.SetOnTimer([&](platform::Component*) {
        if (++count == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    tests::RunFor(300);
    const long long elapsed = Elapsed();
    const long long unblocked = elapsed - 200;
    EXPECT_LE(count, unblocked / 10 + 3) << count << " ticks in " << elapsed << " ms";
}

TEST_F(TimerTest, AnEmptyHandlerDetachesAsNullDoes)
{
    timer.SetInterval(10);
    void (*no_function)(platform::Component*) = nullptr;
    for (const platform::NotifyEvent& empty :
         {platform::NotifyEvent(std::function<void(platform::Component*)>{}), platform::NotifyEvent(no_function)}) {
        Start(10);
        ASSERT_TRUE(timer.Running());
        timer.SetOnTimer(empty);
        ASSERT_FALSE(timer.Running());
        ticks.clear();
        tests::RunFor(50);
        EXPECT_TRUE(ticks.empty());
    }
}

// Intervals up to the largest a timer takes, some 49.7 days: none comes
// early, and none lets the old period go on.
TEST_F(TimerTest, LongIntervalsAreKeptWhole)
{
    Start(10);
    ASSERT_TRUE(tests::RunUntil([&] { return !ticks.empty(); }));
    for (const unsigned interval : {3'600'000u, 0x8000'0000u, 0xffff'ffffu}) {
        timer.SetInterval(interval);
        ticks.clear();
        tests::RunFor(100);
        EXPECT_TRUE(ticks.empty()) << interval;
        EXPECT_TRUE(timer.Running()) << interval;
        EXPECT_EQ(timer.Interval(), interval);
    }
}

TEST_F(TimerTest, PassesItselfAsSender)
{
    timer.SetInterval(10);
    platform::Component* sender = nullptr;
    timer.SetOnTimer([&](platform::Component* s) { sender = s; });
    ASSERT_TRUE(tests::RunUntil([&] { return sender != nullptr; }));
    EXPECT_EQ(sender, &timer);
}

// A program may have any number of timers: each ticks, and the loop sleeps
// while none is due, however many there are and however long their periods.
TEST(Timers, AnyNumberTickAndTheLoopSleepsUntilOneIsDue)
{
    platform::Form window{*tests::application, "timers"};
    std::vector<std::unique_ptr<platform::IntervalTimer>> timers;
    std::vector<int> ticks(80, 0);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        timers.push_back(std::make_unique<platform::IntervalTimer>(window, "timer " + std::to_string(i)));
        timers.back()->SetInterval(20);
        timers.back()->SetOnTimer([&ticks, i](platform::Component*) { ++ticks[i]; });
    }
    EXPECT_TRUE(tests::RunUntil([&] { return std::count(ticks.begin(), ticks.end(), 0) == 0; }))
        << std::count(ticks.begin(), ticks.end(), 0) << " timers never ticked";

    // Now none is due for a long time but one, 300 ms from now.
    const unsigned long_intervals[] = {3'600'000u, 0x8000'0000u, 0xffff'ffffu};
    for (std::size_t i = 0; i < timers.size(); ++i)
        timers[i]->SetInterval(long_intervals[i % 3]);
    bool done = false;
    platform::IntervalTimer last{window, "last"};
    last.SetInterval(300);
    last.SetOnTimer([&](platform::Component*) { done = true; });
    int wakes = 0;
    while (!done) {
        tests::application->HandleMessage();
        ++wakes;
    }
    // Nothing else happens meanwhile: a loop that sleeps wakes a few times.
    EXPECT_LT(wakes, 30) << "the loop woke " << wakes << " times in 300 ms with nothing to do";
}

} // namespace
