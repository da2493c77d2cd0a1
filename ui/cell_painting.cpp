// How the board looks: each cell's text turned into a colour.

#include "app/tela.h"
#include "game/board.h"

namespace game {

// Runs after the grid has drawn the cell its own way (silver, with its
// letter), and covers the whole cell, letter and all, in the car's colour.
void Ttela::matDrawCell(platform::Component* /*Sender*/, int ACol, int ARow, platform::Rect Rect,
                        platform::CellState /*State*/)
{
    if (mat.Cells(ACol, ARow) == kCar) {
        mat.Canvas().Brush.Color = platform::clRed;
        mat.Canvas().FillRect(Rect);
    }
    if (mat.Cells(ACol, ARow) == kObstacle) {
        mat.Canvas().Brush.Color = platform::clBlack;
        mat.Canvas().FillRect(Rect);
    }
}

} // namespace game
