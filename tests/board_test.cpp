// The board and the car sprite.

#include <gtest/gtest.h>

#include "game/board.h"
#include "platform/form.h"
#include "platform/string_grid.h"
#include "tests/support.h"

namespace {

class BoardTest : public ::testing::Test {
protected:
    BoardTest()
    {
        board.SetColCount(30);
        board.SetRowCount(65);
    }

    platform::Form window{*tests::application};
    platform::StringGrid board{window, "board"};
};

TEST_F(BoardTest, PlayerCarStartsAtTheBottomCentre)
{
    game::place_player_car(board);

    const std::vector<std::pair<int, int>> expected = {
        {15, 61}, {14, 62}, {15, 62}, {16, 62}, {15, 63}, {14, 64}, {16, 64},
    };
    EXPECT_EQ(tests::CellsHolding(board, "C"), expected);
    EXPECT_TRUE(tests::CellsHolding(board, "X").empty());
}

struct AnchorCase {
    int columns;
    int anchor;
};

TEST_F(BoardTest, PlayerCarAnchorIsTheMiddleColumnWithHalvesToEven)
{
    const AnchorCase cases[] = {{29, 14}, {30, 15}, {31, 16}, {33, 16}};
    for (const AnchorCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " columns");
        platform::StringGrid grid(window, "grid");
        grid.SetColCount(c.columns);
        grid.SetRowCount(65);
        game::place_player_car(grid);
        // The top cell of the car stands in its anchor column.
        const auto cars = tests::CellsHolding(grid, "C");
        ASSERT_EQ(cars.size(), 7u);
        EXPECT_EQ(cars.front(), std::make_pair(c.anchor, 61));
    }
}

TEST_F(BoardTest, WritingACarChangesExactlyItsSevenCells)
{
    // Every cell of the box and its surroundings holds something else first.
    const std::vector<std::string> before = {
        "XXXXX",
        "X?X?X",
        "X???X",
        "X?X?X",
        "X???X",
        "XXXXX",
    };
    tests::DrawOnBoard(board, 9, 0, before);
    board.Cells(10, 1) = "Y";  // an odd text stays where the car leaves it

    game::write_car(board, 11, 1, game::kCar);

    std::vector<std::string> rows = tests::BoardPicture(board);
    std::vector<std::string> around;
    for (int row = 0; row < 6; ++row)
        around.push_back(rows[row].substr(9, 5));
    const std::vector<std::string> after = {
        "XXXXX",
        "X?C?X",
        "XCCCX",
        "X?C?X",
        "XC?CX",
        "XXXXX",
    };
    EXPECT_EQ(around, after);
    EXPECT_EQ(board.Cells(10, 1), "Y");
}

} // namespace

// A cell outside the board is never read or written: the attempt stops the
// program on the spot and names the cell, rather than touching memory that is
// no cell. (Checked in every build, not only in the debug ones.)
TEST_F(BoardTest, ReachingOutsideTheBoardStopsTheProgramAndSaysWhere)
{
#if !GTEST_HAS_DEATH_TEST
    GTEST_SKIP() << "the tests here run in one process, with no second one to stop";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::pair<int, int> outside[] = {{-1, 0}, {30, 0}, {0, -1}, {0, 65}, {-2147483647 - 1, 64}, {29, 65}};
    for (const auto& [column, row] : outside) {
        const std::string said = "board: cell \\(" + std::to_string(column) + ", " + std::to_string(row) +
                                 "\\) is outside the 30 x 65 grid";
        EXPECT_DEATH(board.Cells(column, row) = "X", said);
        EXPECT_DEATH(static_cast<void>(board.Cells(column, row) == "X"), said);
    }
#endif
}
