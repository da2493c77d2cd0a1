// The score and the speed schedule.

#include "tests/game_fixture.h"

namespace {

using tests::GameTest;
using ScoreTest = GameTest;

struct ScoreCase {
    const char* before;
    const char* after;
    unsigned interval_before;
    unsigned interval_after;
};

TEST_F(ScoreTest, AddsTenAndSpeedsUpOnTheTickThatReadsAStageScore)
{
    // The interval follows the score a tick reads, not the one it writes: the tick from 90 to 100
    // keeps 150, and the next, which reads 100, sets 100 ms.
    const ScoreCase cases[] = {
        {"0", "10", 150, 150},    {"90", "100", 150, 150}, {"100", "110", 150, 100},
        {"110", "120", 100, 100}, {"690", "700", 20, 20},  {"700", "710", 20, 10},
        {"710", "720", 10, 10},   {"200", "210", 100, 80}, {"500", "510", 40, 30},
        // At the top of its 32 bits the score stops rather than wrap round.
        {"2147483630", "2147483640", 10, 10},
        {"2147483640", "2147483647", 10, 10},
        {"2147483647", "2147483647", 10, 10},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.before);
        // Caption and interval are both set afresh, so no case depends on the one before it.
        window->lbl_score.SetCaption(c.before);
        window->Timer.SetInterval(c.interval_before);
        window->timer_scoreTimer(&window->timer_score);
        EXPECT_EQ(window->lbl_score.Caption(), c.after);
        EXPECT_EQ(window->Timer.Interval(), c.interval_after);
    }
}

TEST_F(ScoreTest, SevenStagesTakeTheGameFrom150To10MillisecondsAndNoFurther)
{
    const auto board = tests::BoardPicture(Board());
    std::vector<std::pair<int, unsigned>> changes;  // (tick, new interval)
    // Tick n reads a score of 10 * (n - 1), so tick 11 reads 100 and tick 71 reads 700. The 29
    // ticks after that show that the interval stays at 10.
    for (int tick = 1; tick <= 100; ++tick) {
        // The interval is read on both sides of the call, so only ticks that change it are
        // recorded.
        const unsigned before = window->Timer.Interval();
        window->timer_scoreTimer(&window->timer_score);
        if (window->Timer.Interval() != before)
            changes.emplace_back(tick, window->Timer.Interval());
    }
    EXPECT_EQ(changes, (std::vector<std::pair<int, unsigned>>{
                           {11, 100}, {21, 80}, {31, 60}, {41, 40}, {51, 30}, {61, 20}, {71, 10}}));
    EXPECT_EQ(window->lbl_score.Caption(), "1000");
    EXPECT_EQ(tests::BoardPicture(Board()), board) << "the score never touches the board";
}

} // namespace
