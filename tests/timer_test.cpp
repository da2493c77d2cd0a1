// The layer's timer: when ticks come, and when they do not.
//
// Timings here only ever bound a tick from below (a busy machine delivers
// late, never early) or allow seconds of slack, so a loaded machine cannot
// make them fail.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/application.h"
#include "platform/detail/port.h"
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

// The timers' rules tick by tick, on a clock the test sets: a toolkit with
// no screen, whose loop wakes when the clock reaches the deadline the
// timers asked for, or later where the test keeps it busy, and whose page
// can be hidden as a browser's can.
class ClockToolkit final : public platform::port::Toolkit {
public:
    explicit ClockToolkit(platform::Application& application) : Toolkit(application) {}

    // The clock moves on to `ms`, the loop waking at each deadline on the way.
    void RunTo(std::uint64_t ms)
    {
        while (wake_ <= Nanoseconds(ms)) {
            now_ = std::max(now_, wake_);
            platform::port::report::TimersDue(App());
        }
        now_ = Nanoseconds(ms);
    }
    // The loop is busy until `ms`, and wakes only then.
    void BusyUntil(std::uint64_t ms)
    {
        now_ = Nanoseconds(ms);
        if (wake_ <= now_)
            platform::port::report::TimersDue(App());
    }
    void Hide() { platform::port::report::Visible(App(), false); }
    void Show() { platform::port::report::Visible(App(), true); }
    std::uint64_t Ms() const { return now_ / 1'000'000; }

    platform::port::Deadline Now() const override { return now_; }
    void WakeAt(platform::port::Deadline deadline) override { wake_ = deadline; }

    void Post(std::function<void()> task) override { task(); }
    void RunLoop() override {}
    void EndLoop() override {}
    void ProcessWaiting() override {}
    void WaitAndProcess() override {}
    void ShowMessageBox(platform::port::Window*, std::string_view, std::string_view, bool) override {}
    std::uint32_t SystemColor(platform::Color::Role) override { return 0xff000000u; }
    std::unique_ptr<platform::port::Window> MakeWindow(platform::Form& form) override;

private:
    static std::uint64_t Nanoseconds(std::uint64_t ms) { return ms * 1'000'000; }

    // Not 0: the clock of a real machine has long been running.
    platform::port::Deadline now_ = Nanoseconds(1'000'000);
    platform::port::Deadline wake_ = platform::port::kNoDeadline;
};

class OffScreenWindow final : public platform::port::Window {
public:
    explicit OffScreenWindow(platform::Form& form) : Window(form) {}
    double Density() const override { return 1.0; }
    void SetCaption(std::string_view) override {}
    void SetClientArea(int, int) override {}
    void SetFace(std::uint32_t) override {}
    void Show() override {}
    std::unique_ptr<platform::port::Label> MakeLabel(platform::Label&) override { return nullptr; }
    std::unique_ptr<platform::port::Grid> MakeGrid(platform::StringGrid&) override { return nullptr; }
};

std::unique_ptr<platform::port::Window> ClockToolkit::MakeWindow(platform::Form& form)
{
    return std::make_unique<OffScreenWindow>(form);
}

class TimersOnAClock : public ::testing::Test {
protected:
    // A timer of `interval` ms, started now, that records the clock's
    // reading (from the start) at each tick.
    std::vector<std::uint64_t>& Start(platform::IntervalTimer& timer, unsigned interval)
    {
        auto& ticks = ticks_[&timer];
        timer.SetInterval(interval);
        timer.SetOnTimer([this, &ticks](platform::Component*) { ticks.push_back(toolkit->Ms() - start_); });
        return ticks;
    }
    void RunTo(std::uint64_t ms) { toolkit->RunTo(start_ + ms); }
    void BusyUntil(std::uint64_t ms) { toolkit->BusyUntil(start_ + ms); }

    ClockToolkit* toolkit = nullptr;
    platform::Application application{[this](platform::Application& app) {
        auto made = std::make_unique<ClockToolkit>(app);
        toolkit = made.get();
        return made;
    }};
    platform::Form window{application, "timers"};
    platform::IntervalTimer game{window, "game"};
    platform::IntervalTimer score{window, "score"};

private:
    std::uint64_t start_ = toolkit->Ms();
    std::map<const platform::IntervalTimer*, std::vector<std::uint64_t>> ticks_;
};

// A tick that comes late leaves the next on the period's grid: the game
// keeps its pace on a busy machine instead of losing what each late tick
// was late by.
TEST_F(TimersOnAClock, ALateTickLeavesTheNextOnThePeriodsGrid)
{
    const auto& ticks = Start(game, 100);
    RunTo(250);
    BusyUntil(330);  // the tick due at 300 comes 30 ms late
    RunTo(500);
    BusyUntil(770);  // those due at 600 and 700 make one tick
    RunTo(1000);
    EXPECT_EQ(ticks, (std::vector<std::uint64_t>{100, 200, 330, 400, 500, 770, 800, 900, 1000}));
}

// While the page is hidden neither timer ticks; shown again, each ticks
// when the time it had left has passed, however often the page was hidden.
TEST_F(TimersOnAClock, AHiddenPageHoldsEachTimerWithTheTimeItHadLeft)
{
    const auto& game_ticks = Start(game, 150);
    const auto& score_ticks = Start(score, 1000);
    RunTo(400);  // game ticks at 150 and 300; 50 ms left to the next
    toolkit->Hide();
    RunTo(10'400);
    // Shown and hidden again and again, 20 ms at a time: 1 s seen in all.
    for (std::uint64_t at = 10'400; at < 60'400; at += 1000) {
        toolkit->Show();
        RunTo(at + 20);
        toolkit->Hide();
        RunTo(at + 1000);
    }
    toolkit->Show();
    RunTo(60'400 + 500);
    // Seen: 400 ms, then 50 windows of 20 ms (1 s), then 500 ms.
    // The game's ticks, by the time seen: 150, 300, 450, ... ; the score's at 1000.
    const std::size_t seen_game_ticks = (400 + 1000 + 500) / 150;
    EXPECT_EQ(game_ticks.size(), seen_game_ticks);
    EXPECT_EQ(score_ticks.size(), 1u);
    EXPECT_EQ(game_ticks.front(), 150u);
    EXPECT_EQ(game_ticks.back(), 60'400u + 500 - (400 + 1000 + 500) % 150);
}

// A game that starts hidden holds still until it is first shown, and each
// timer then has its whole period ahead of it.
TEST_F(TimersOnAClock, TimersStartedWhileHiddenBeginTheirPeriodWhenShown)
{
    toolkit->Hide();
    const auto& game_ticks = Start(game, 150);
    const auto& score_ticks = Start(score, 1000);
    RunTo(10'000);
    EXPECT_TRUE(game_ticks.empty());
    EXPECT_TRUE(score_ticks.empty());
    toolkit->Show();
    RunTo(11'000);
    EXPECT_EQ(game_ticks.front(), 10'150u);
    EXPECT_EQ(score_ticks, std::vector<std::uint64_t>{11'000});
}

} // namespace
