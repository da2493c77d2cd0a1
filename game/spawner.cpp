// The obstacle spawner: the game's only source of obstacles.

#include "game/spawner.h"

#include <array>

#include "app/tela.h"
#include "game/board.h"
#include "platform/runtime.h"

namespace game {

namespace {

// The farthest draw: an obstacle car 13 columns from the centre, on a board
// of 30 columns, reaches column 1 or 29.
constexpr int kOffsetDraws = 14;

// The top row of a new obstacle car; it fills rows 1 to 4.
constexpr int kObstacleTop = 1;

struct CascadeStep {
    double threshold;  // a car comes when the draw is strictly greater
    int side;          // +1 right of the centre, -1 left
    double divisor;    // the offset is a / divisor
};

// Tried in order, one real draw each, until one draw beats its threshold.
// All six failing (83.65 % of calls) means no car this time.
constexpr std::array<CascadeStep, 6> kCascade{{
    {0.995, +1, 2.0},
    {0.99, -1, 2.0},
    {0.975, +1, 1.0},
    {0.96, -1, 1.0},
    {0.955, +1, 3.0},
    {0.95, -1, 3.0},
}};

} // namespace

void spawn_obstacle()
{
    platform::Randomize();
    const int a = platform::RandomInt(kOffsetDraws);
    for (const CascadeStep& step : kCascade) {
        if (platform::RandomReal() > step.threshold) {
            const double centre = tela->mat.ColCount() / 2.0;
            const int x = platform::RoundHalfEven(centre + step.side * (a / step.divisor));
            write_car(tela->mat, x, kObstacleTop, kObstacle);
            return;
        }
    }
}

} // namespace game
