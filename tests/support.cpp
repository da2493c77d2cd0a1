/*
 * Gives the tests a watchdog, ways to run the event loop, text pictures of the board and a random
 * source fed from queues. The test thread sets a deadline as each test starts and lifts it as the
 * test ends, while a second thread compares it with the clock; both hold `watched` when they touch
 * it. The event loop helpers work through `application`, which must be set before they process
 * messages. The board helpers share one cell order, row by row, which the car check relies on.
 */
#include "tests/support.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/toolkit.h"

namespace tests {

platform::Application* application = nullptr;

namespace {

using Clock = std::chrono::steady_clock;

// The test that runs and when its time is up: set by the test's thread,
// watched by another.
std::mutex watched;
std::string running_test;
// The maximum means no limit: the clock never passes it, so the watcher stays quiet between tests.
Clock::time_point time_up = Clock::time_point::max();

#ifndef __EMSCRIPTEN__
class TimeLimit final : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override
    {
        watch_ = std::thread([this] { Watch(); });
    }

    void OnTestStart(const ::testing::TestInfo& test) override
    {
        const std::lock_guard lock(watched);
        running_test = std::string(test.test_suite_name()) + "." + test.name();
        // Each start sets a fresh three minutes, so a longer limit from AllowSeconds does not
        // carry over to the next test.
        time_up = Clock::now() + std::chrono::minutes(3);
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const std::lock_guard lock(watched);
        time_up = Clock::time_point::max();
    }

    void OnTestProgramEnd(const ::testing::UnitTest&) override
    {
        {
            // The lock is released before the join, because the watcher needs it to wake and see
            // `ended_`; joining while holding it would deadlock.
            const std::lock_guard lock(watched);
            ended_ = true;
        }
        woken_.notify_one();
        watch_.join();
    }

    void Watch()
    {
        std::unique_lock lock(watched);
        while (!ended_) {
            if (Clock::now() > time_up) {
                std::printf("[  TIMEOUT ] %s is still running past its time limit\n", running_test.c_str());
                std::fflush(stdout);
                // _Exit leaves at once, without destructors or exit handlers that the stuck test
                // could block. It need not flush stdio, hence the fflush before it.
                std::_Exit(1);
            }
            // Waiting releases the lock, so the test thread can move the deadline. An overrun is
            // noticed about a quarter of a second late at most, and a spurious wake only repeats
            // the checks.
            woken_.wait_for(lock, std::chrono::milliseconds(250));
        }
    }

    std::thread watch_;
    std::condition_variable woken_;
    bool ended_ = false;  // guarded by `watched`
};
#endif

} // namespace

// Call this before the tests run, since the watcher starts in OnTestProgramStart. The listener
// list takes ownership of the object.
void LimitEachTestsTime()
{
#ifndef __EMSCRIPTEN__
    ::testing::UnitTest::GetInstance()->listeners().Append(new TimeLimit);
#endif
}

void AllowSeconds(int seconds)
{
    const std::lock_guard lock(watched);
    // Counts from this call, not from the start of the test, and replaces the deadline in force.
    time_up = Clock::now() + std::chrono::seconds(seconds);
}

bool RunUntil(const std::function<bool()>& done, int timeout_ms)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The condition is tested before the deadline, so one that already holds succeeds without
    // processing any message.
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        application->ProcessMessages();
        GiveWay();
    }
    return true;
}

void RunFor(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        application->ProcessMessages();
        GiveWay();
    }
}

std::vector<std::string> BoardPicture(const platform::StringGrid& board, int column, int row, int width,
                                      int height)
{
    std::vector<std::string> picture;
    for (int r = row; r < row + height; ++r) {
        std::string line;
        for (int c = column; c < column + width; ++c) {
            const std::string& text = board.Cells(c, r);
            line += text.empty() ? '.' : (text == "C" || text == "X") ? text[0] : '?';
        }
        picture.push_back(line);
    }
    return picture;
}

std::vector<std::string> BoardPicture(const platform::StringGrid& board)
{
    return BoardPicture(board, 0, 0, board.ColCount(), board.RowCount());
}

int PlayerCarColumn(const platform::StringGrid& board)
{
    const auto cars = CellsHolding(board, "C");
    // Also keeps front() below from being called on an empty list.
    if (cars.size() != 7)
        return -1;
    const int x = cars.front().first;
    const int t = board.RowCount() - 4;
    // Listed in the row order CellsHolding returns, so plain equality compares the shape. On a
    // board of 65 rows t is 61, and a car at 15 starts (15, 61), (14, 62), (15, 62).
    const std::vector<std::pair<int, int>> whole = {
        {x, t}, {x - 1, t + 1}, {x, t + 1}, {x + 1, t + 1}, {x, t + 2}, {x - 1, t + 3}, {x + 1, t + 3},
    };
    return cars == whole ? x : -1;
}

void DrawOnBoard(platform::StringGrid& board, int column, int row, const std::vector<std::string>& picture)
{
    for (std::size_t dy = 0; dy < picture.size(); ++dy) {
        for (std::size_t dx = 0; dx < picture[dy].size(); ++dx) {
            const char cell = picture[dy][dx];
            // A '.' empties its cell, so drawing also clears what stood under the picture.
            board.Cells(column + static_cast<int>(dx), row + static_cast<int>(dy)) =
                cell == '.' ? std::string() : std::string(1, cell);
        }
    }
}

std::vector<std::pair<int, int>> CellsHolding(const platform::StringGrid& board, std::string_view text)
{
    std::vector<std::pair<int, int>> cells;
    for (int row = 0; row < board.RowCount(); ++row) {
        for (int column = 0; column < board.ColCount(); ++column) {
            if (board.Cells(column, row) == text)
                cells.emplace_back(column, row);
        }
    }
    return cells;
}

ScriptedRandom::ScriptedRandom() : previous_(platform::UseRandomSource(*this)) {}

// Puts back the source found at construction, so nested instances must end in reverse order.
ScriptedRandom::~ScriptedRandom() { platform::UseRandomSource(previous_); }

int ScriptedRandom::NextInt(int n)
{
    // The range is recorded even when no value is lined up. A lined-up value is returned without
    // regard to n.
    int_ranges.push_back(n);
    if (ints_.empty())
        return 0;
    const int value = ints_.front();
    ints_.pop_front();
    return value;
}

double ScriptedRandom::NextReal()
{
    // Counts draws made, not values queued, so a test can tell how many steps its subject took.
    ++real_draws;
    if (reals_.empty())
        return 0.0;
    const double value = reals_.front();
    reals_.pop_front();
    return value;
}

} // namespace tests
