#pragma once

// The board: the cells of the grid `mat`, addressed (column, row) from the top
// left, each holding "C" (the player's car), "X" (an obstacle) or nothing.
// A car is only a pattern of seven cells in the sprite's shape; nothing else
// records where a car is.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/string_grid.h"

namespace game {

inline constexpr std::string_view kCar = "C";
inline constexpr std::string_view kObstacle = "X";
inline constexpr std::string_view kEmpty = "";

inline constexpr int kCarCells = 7;

// The board's size, copied from the grid when the window is first shown;
// 0 until then.
extern std::int32_t num_cols;
extern std::int32_t num_rows;

struct SpriteCell {
    int dx;  // from the anchor's column, the middle of the car
    int dy;  // from the anchor's row, the car's top
};

// The car's seven cells in their order of writing:
//     .#.
//     ###
//     .#.
//     #.#
inline constexpr std::array<SpriteCell, kCarCells> kCarSprite{{
    {-1, 1}, {0, 1}, {1, 1}, {0, 0}, {0, 2}, {-1, 3}, {1, 3},
}};

// Writes `text` into the seven cells of the car anchored at column x, top
// row t, in the sprite's order. The box's five other cells keep their texts.
void write_car(platform::StringGrid& board, int x, int t, std::string_view text);

// The anchor column of the player's car: the middle of `col_count` columns,
// a half going to the even column.
std::int32_t player_car_column(int col_count);

// Puts the player's car on the board, in its four bottom rows.
void place_player_car(platform::StringGrid& board);

} // namespace game
