// The game tick: falling obstacles, the hit and the end of the game.

#include "tests/game_fixture.h"
#include "tests/toolkit.h"

namespace {

using tests::GameTest;
using TickTest = GameTest;
using Picture = std::vector<std::string>;

TEST_F(TickTest, ObstacleCarFallsOneRowPerTickKeepingItsShapeAndLeavesAtTheBottom)
{
    game::write_car(Board(), 6, 1, game::kObstacle);
    for (int t = 2; t <= 61; ++t) {
        Tick();
        ASSERT_EQ(tests::BoardPicture(Board(), 5, t, 3, 4), (Picture{".X.", "XXX", ".X.", "X.X"})) << "top row " << t;
        ASSERT_EQ(tests::CellsHolding(Board(), "X").size(), 7u) << "top row " << t;
    }
    // Its bottom row is now the board's; it leaves a row of cells a tick.
    const std::size_t left_after[] = {5, 4, 1, 0};
    for (const std::size_t left : left_after) {
        Tick();
        EXPECT_EQ(tests::CellsHolding(Board(), "X").size(), left);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TickTest, StackedObstacleCellsEachFallOnce)
{
    tests::DrawOnBoard(Board(), 3, 10, {"X", "X", ".", "."});
    Tick();
    EXPECT_EQ(tests::BoardPicture(Board(), 3, 10, 1, 4), (Picture{".", "X", "X", "."}));
}

TEST_F(TickTest, BottomRowObstacleIsGoneAfterTheNextTick)
{
    Board().Cells(0, 64) = "X";
    Board().Cells(29, 64) = "X";
    Tick();
    EXPECT_TRUE(tests::CellsHolding(Board(), "X").empty());
}

TEST_F(TickTest, TickWithoutObstaclesChangesNothing)
{
    const auto before = tests::BoardPicture(Board());
    Tick();
    EXPECT_EQ(tests::BoardPicture(Board()), before);
}

TEST_F(TickTest, ObstacleInTheCarsGapsDoesNotEndTheGameTheFirstCarCellDoes)
{
    // (14, 60) falls into the gap at (14, 61), then onto the car at (14, 62).
    Board().Cells(14, 60) = "X";
    Tick();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(tests::CellsHolding(Board(), "C").size(), 7u);

    Tick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Board().Cells(14, 62), "X");
    EXPECT_EQ(tests::CellsHolding(Board(), "C").size(), 6u);
}

TEST_F(TickTest, HitRunsTheGameOverSequenceThenStillSpawns)
{
    Board().Cells(15, 60) = "X";  // right above the car's top
    random.QueueInt(0);
    random.QueueReals({0.999});  // and this tick's spawner brings a car

    Tick();

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Game Over");
    EXPECT_EQ(boxes[0].caption, ":/");
    EXPECT_EQ(boxes[0].flags, platform::MB_OK);
    EXPECT_FALSE(boxes[0].game_timer_on) << "both timers are off before the box shows";
    EXPECT_FALSE(boxes[0].score_timer_on);
    EXPECT_EQ(boxes[0].reseeds_before, 0) << "the spawner comes after the box";
    EXPECT_EQ(random.reseeds, 1);
    EXPECT_EQ(tests::CellsHolding(Board(), "X").size(), 8u) << "the hit cell and the new car";
    EXPECT_FALSE(window->Timer.Enabled());
    EXPECT_FALSE(window->timer_score.Enabled());

    EXPECT_TRUE(tests::application->Quitting());
    EXPECT_EQ(tests::application->Run(), 0);
}

TEST_F(TickTest, GameOverBoxIsModalHasOneOkAndNoSignAndTheBoardShowsTheHitBehindIt)
{
    tests::application->SetMessageBoxHandler(real_box);
    int painted = 0;
    window->mat.OnDrawCell = [&, draw = window->mat.OnDrawCell](auto* sender, int column, int row, auto rect,
                                                              auto state) {
        ++painted;
        draw(sender, column, row, rect, state);
    };
    ASSERT_TRUE(tests::RunUntil([&] { return painted == 30 * 65; })) << painted;  // the first paint
    Board().Cells(15, 60) = "X";
    ASSERT_TRUE(tests::RunUntil([&] { return painted == 30 * 65 + 1; }));
    painted = 0;

    tests::BoxSeen seen;
    int painted_behind_box = 0;
    // Looks at the box once the window behind it has painted, or has had
    // five seconds to, then dismisses it with OK.
    tests::WhenBoxOpens([&](const tests::BoxSeen& box) {
        if (!tests::RunUntil([&] { return painted >= 2; }))
            ADD_FAILURE() << "the board did not repaint behind the box";
        painted_behind_box = painted;
        seen = box;
    });
    Tick();

    EXPECT_EQ(seen.text, "Game Over");
    EXPECT_EQ(seen.title, ":/");
    EXPECT_EQ(seen.buttons, std::vector<std::string>{"OK"});
    EXPECT_FALSE(seen.any_picture) << "no sign, and no icon on its button";
    EXPECT_TRUE(seen.modal);
    EXPECT_TRUE(seen.owned_by_main_window) << "it belongs to the game's window";
    // The cells the hit changed, (15, 60) and (15, 61), were painted while the
    // box was open.
    EXPECT_EQ(painted_behind_box, 2);
    EXPECT_EQ(tests::application->Run(), 0);
}

} // namespace
