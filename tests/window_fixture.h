#pragma once

// The game's window, made but not yet shown, as at the start of a process,
// with a count of the cells it paints.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "app/tela.h"
#include "game/board.h"
#include "tests/support.h"

namespace tests {

using Cells = std::vector<std::pair<int, int>>;

inline const Cells kStartCar = {{15, 61}, {14, 62}, {15, 62}, {16, 62}, {15, 63}, {14, 64}, {16, 64}};

// Where the board's cells begin in the window: the board at (58, 17), inside
// its 2-pixel border.
inline constexpr int kCellsLeft = 58 + 2;
inline constexpr int kCellsTop = 17 + 2;

class WindowTest : public ::testing::Test {
protected:
    WindowTest()
    {
        game::num_cols = 0;
        game::num_rows = 0;
        window = std::make_unique<game::Ttela>(*application);
    }

    // Records every cell the board paints, in order, and still paints it.
    void CountPaintedCells()
    {
        window->mat.OnDrawCell = [this, draw = window->mat.OnDrawCell](platform::Component* sender, int column,
                                                                        int row, platform::Rect rect,
                                                                        platform::CellState state) {
            painted.emplace_back(column, row);
            draw(sender, column, row, rect, state);
        };
    }

    // Shows the window with the game held still (its timers call nothing,
    // so no tick moves or brings a car), and waits for its first paint.
    void ShowAndWaitForFirstPaint()
    {
        window->Timer.SetOnTimer(nullptr);
        window->timer_score.SetOnTimer(nullptr);
        CountPaintedCells();
        window->Show();
        ASSERT_TRUE(RunUntil([this] { return painted.size() >= 1950; }));
        RunFor(50);
    }

    // Waits until every cell written so far has been painted: a cell
    // written last, in the top left corner, is painted first in the same
    // repaint. The cells painted meanwhile, without that one.
    Cells PaintedCellsOnceDone()
    {
        const bool was_empty = window->mat.Cells(0, 0) == "";
        window->mat.Cells(0, 0) = was_empty ? "X" : "";
        EXPECT_TRUE(RunUntil([this] { return std::find(painted.begin(), painted.end(), std::pair(0, 0)) != painted.end(); }));
        Cells cells;
        std::copy_if(painted.begin(), painted.end(), std::back_inserter(cells),
                     [](const std::pair<int, int>& cell) { return cell != std::pair(0, 0); });
        painted.clear();
        return cells;
    }

    std::unique_ptr<game::Ttela> window;
    Cells painted;
};

} // namespace tests
