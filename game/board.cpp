/*
 * Stamps the seven-cell car pattern into the grid and works out where the player's car stands.
 */
#include "game/board.h"

#include "platform/runtime.h"

namespace game {

std::int32_t num_cols = 0;
std::int32_t num_rows = 0;

void write_car(platform::StringGrid& board, int x, int t, std::string_view text)
{
    for (const SpriteCell& cell : kCarSprite)
        board.Cells(x + cell.dx, t + cell.dy) = text;
}

std::int32_t player_car_column(int col_count)
{
    // 5 columns give 2.5 and so column 2; 7 give 3.5 and so column 4.
    return platform::RoundHalfEven(col_count / 2.0);
}

void place_player_car(platform::StringGrid& board)
{
    write_car(board, player_car_column(board.ColCount()), board.RowCount() - 4, kCar);
}

} // namespace game
