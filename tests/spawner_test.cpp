// The obstacle spawner, with draws the test chooses and with the real ones.

#include <cmath>
#include <vector>

#include "game/spawner.h"
#include "tests/game_fixture.h"

namespace {

using tests::GameTest;
using SpawnerTest = GameTest;

constexpr double kThresholds[] = {0.995, 0.99, 0.975, 0.96, 0.955, 0.95};

enum Outcome { kRightHalf, kLeftHalf, kRightWhole, kLeftWhole, kRightThird, kLeftThird };

// The anchor column for every draw a (row) and outcome (column).
constexpr int kAnchors[14][6] = {
    {15, 15, 15, 15, 15, 15}, {16, 14, 16, 14, 15, 15}, {16, 14, 17, 13, 16, 14},
    {16, 14, 18, 12, 16, 14}, {17, 13, 19, 11, 16, 14}, {18, 12, 20, 10, 17, 13},
    {18, 12, 21, 9, 17, 13},  {18, 12, 22, 8, 17, 13},  {19, 11, 23, 7, 18, 12},
    {20, 10, 24, 6, 18, 12},  {20, 10, 25, 5, 18, 12},  {20, 10, 26, 4, 19, 11},
    {21, 9, 27, 3, 19, 11},   {22, 8, 28, 2, 19, 11},
};

// The seven cells of an obstacle car anchored at column x, in rows 1 to 4.
std::vector<std::pair<int, int>> ObstacleAt(int x)
{
    return {{x, 1}, {x - 1, 2}, {x, 2}, {x + 1, 2}, {x, 3}, {x - 1, 4}, {x + 1, 4}};
}

TEST_F(SpawnerTest, EveryDrawAndOutcomePutsTheCarAtItsColumn)
{
    for (int a = 0; a < 14; ++a) {
        for (int outcome = kRightHalf; outcome <= kLeftThird; ++outcome) {
            SCOPED_TRACE(testing::Message() << "a = " << a << ", outcome " << outcome);
            PlaceCarAt(15);
            random.QueueInt(a);
            // Each earlier step draws exactly its threshold, which is not
            // enough; this step's draw beats its threshold by the least amount.
            for (int earlier = 0; earlier < outcome; ++earlier)
                random.QueueReals({kThresholds[earlier]});
            random.QueueReals({std::nextafter(kThresholds[outcome], 1.0)});
            const int reals_before = random.real_draws;

            game::spawn_obstacle();

            EXPECT_EQ(tests::CellsHolding(Board(), "X"), ObstacleAt(kAnchors[a][outcome]));
            EXPECT_EQ(random.real_draws - reals_before, outcome + 1);
        }
    }
}

TEST_F(SpawnerTest, SixFailedDrawsWriteNothing)
{
    Board().Cells(20, 2) = "X";
    const auto before = tests::BoardPicture(Board());
    random.QueueInt(13);
    random.QueueReals({0.995, 0.99, 0.975, 0.96, 0.955, 0.95, 0.999});

    game::spawn_obstacle();

    EXPECT_EQ(tests::BoardPicture(Board()), before);
    EXPECT_EQ(random.real_draws, 6) << "the seventh lined-up draw is not made";
}

TEST_F(SpawnerTest, ReseedsThenDrawsFromFourteenOnEveryCall)
{
    for (int call = 1; call <= 3; ++call) {
        game::spawn_obstacle();
        EXPECT_EQ(random.reseeds, call);
        EXPECT_EQ(random.int_ranges, std::vector<int>(call, 14));
    }
}

TEST_F(SpawnerTest, OverlappingAnEarlierObstacleErasesNothing)
{
    // An obstacle car spawned two ticks ago at column 15, now in rows 3..6,
    // and a new one at column 16 on top of it.
    game::write_car(Board(), 15, 3, game::kObstacle);
    const auto earlier = tests::CellsHolding(Board(), "X");
    random.QueueInt(1);
    random.QueueReals({0.999});

    game::spawn_obstacle();

    EXPECT_EQ(tests::BoardPicture(Board(), 13, 0, 5, 8), (std::vector<std::string>{
                                                              ".....",
                                                              "...X.",
                                                              "..XXX",
                                                              "..XX.",
                                                              ".XXXX",
                                                              "..X..",
                                                              ".X.X.",
                                                              ".....",
                                                          }));
    for (const auto& cell : earlier)
        EXPECT_EQ(Board().Cells(cell.first, cell.second), "X");
}

TEST_F(SpawnerTest, RealDrawsBringACarOnOneCallInSix)
{
    platform::ClockSeededRandom real;
    platform::UseRandomSource(real);  // the fixture's source puts itself back

    // 200000 calls: the standard deviation of the observed rate is 0.00083,
    // so the bound of 0.005 is six of them; a correct spawner fails this with
    // a probability of about 2 in a billion.
    constexpr int kCalls = 200000;
    constexpr double kExpected = 0.1635093307;
    int cars = 0;
    for (int call = 0; call < kCalls; ++call) {
        game::spawn_obstacle();
        bool wrote = false;
        for (int row = 1; row <= 4; ++row) {
            for (int column = 1; column < 30; ++column) {
                if (Board().Cells(column, row) == "X") {
                    Board().Cells(column, row) = "";
                    wrote = true;
                }
            }
        }
        cars += wrote;
    }
    EXPECT_NEAR(static_cast<double>(cars) / kCalls, kExpected, 0.005);
}

} // namespace
