// The game tick: obstacles fall, a hit ends the game, a new obstacle may come.

#include "app/tela.h"
#include "game/board.h"
#include "game/spawner.h"
#include "platform/application.h"

namespace game {

namespace {

// Every obstacle cell falls one row, over whatever lies below; the bottom
// row's fall off the board. Going up from the bottom row, a cell that has
// just fallen lies in a row already done, so it never falls twice.
void fall_one_row(platform::StringGrid& board)
{
    for (int r = num_rows - 1; r >= 0; --r) {
        for (int c = num_cols - 1; c >= 0; --c) {
            if (board.Cells(c, r) == kObstacle) {
                board.Cells(c, r) = kEmpty;
                if (r < num_rows - 1)
                    board.Cells(c, r + 1) = kObstacle;
            }
        }
    }
}

int count_car_cells(const platform::StringGrid& board)
{
    int count = 0;
    for (int r = 0; r < num_rows; ++r) {
        for (int c = 0; c < num_cols; ++c) {
            if (board.Cells(c, r) == kCar)
                ++count;
        }
    }
    return count;
}

} // namespace

void Ttela::TimerTimer(platform::Component* /*Sender*/)
{
    fall_one_row(mat);

    // Only a falling obstacle takes a "C" off the board, so a car with fewer
    // than seven cells has been hit.
    if (count_car_cells(mat) < kCarCells) {
        Timer.SetEnabled(false);
        timer_score.SetEnabled(false);
        App().MessageBox("Game Over", ":/", platform::MB_OK);
        App().Terminate();
    }

    spawn_obstacle();
}

} // namespace game
