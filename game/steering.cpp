// Steering the player's car with the typed characters "A" and "D".
//
// Steering does not know where the car is: it scans the car's rows for "C"
// cells and moves each one a column. Rows go top to bottom and, within a row,
// the cell nearest the side the car heads for goes first, so every cell moves
// into a cell just emptied or free of the car, and no cell is met twice.
// The edge test is asked afresh before every single cell, on the board as it
// is at that moment; with these orders the car moves whole or not at all.

#include "game/steering.h"

#include "app/tela.h"
#include "game/board.h"

namespace game {

namespace {

bool holds_car(int column, int row) { return tela->mat.Cells(column, row) == kCar; }

} // namespace

bool car_at_edge(char16_t direction)
{
    const int R = num_rows;
    const int N = num_cols;
    switch (direction) {
    case u'l':
        return holds_car(0, R - 1) && holds_car(0, R - 3) && holds_car(2, R - 1);
    case u'r':
        return holds_car(N - 1, R - 1) && holds_car(N - 1, R - 3) && holds_car(N - 3, R - 1);
    default:
        return false;
    }
}

void Ttela::matKeyPress(platform::Component* /*Sender*/, char16_t& Key)
{
    const int first_row = num_rows - 5;  // the car's four rows and the one above
    if (Key == u'D' || Key == u'd') {
        for (int r = first_row; r <= num_rows - 1; ++r) {
            // A cell in the last column has nowhere to go, as one in the
            // first has nowhere to go left.
            for (int c = num_cols - 2; c >= 0; --c) {
                if (mat.Cells(c, r) == kCar && !car_at_edge(u'r')) {
                    mat.Cells(c, r) = kEmpty;
                    mat.Cells(c + 1, r) = kCar;
                }
            }
        }
    }
    if (Key == u'A' || Key == u'a') {
        for (int r = first_row; r <= num_rows - 1; ++r) {
            for (int c = 1; c <= num_cols - 1; ++c) {
                if (mat.Cells(c, r) == kCar && !car_at_edge(u'l')) {
                    mat.Cells(c, r) = kEmpty;
                    mat.Cells(c - 1, r) = kCar;
                }
            }
        }
    }
}

} // namespace game
