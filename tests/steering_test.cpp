// Steering the player's car with typed characters.

#include <algorithm>

#include "game/steering.h"
#include "tests/game_fixture.h"
#include "tests/toolkit.h"

namespace {

using tests::GameTest;
using SteeringTest = GameTest;

struct RunCase {
    const char* name;
    char16_t key;
    int presses;
    int expected;
};

TEST_F(SteeringTest, EachCharacterMovesTheWholeCarOneColumnUntilASideStopsIt)
{
    const RunCase cases[] = {
        {"thirteen D reach the right side", u'D', 13, 28},
        {"a fourteenth D changes nothing", u'D', 14, 28},
        {"d steers as D does", u'd', 14, 28},
        {"fourteen A reach the left side", u'A', 14, 1},
        {"a fifteenth A changes nothing", u'A', 15, 1},
        {"a steers as A does", u'a', 15, 1},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceCarAt(15);
        const int step = (c.key == u'D' || c.key == u'd') ? 1 : -1;
        for (int press = 1; press <= c.presses; ++press) {
            Type(c.key);
            const int reached = std::clamp(15 + step * press, 1, 28);
            ASSERT_EQ(tests::PlayerCarColumn(Board()), reached) << "after press " << press;
        }
        EXPECT_EQ(tests::PlayerCarColumn(Board()), c.expected);
    }
}

TEST_F(SteeringTest, CarOneStepFromASideArrivesWhole)
{
    // At anchor 27 the edge test sees two of its three right-hand cells
    // filled partway through the move; the car still arrives whole.
    PlaceCarAt(27);
    Type(u'D');
    EXPECT_EQ(tests::PlayerCarColumn(Board()), 28);
    Type(u'D');
    EXPECT_EQ(tests::PlayerCarColumn(Board()), 28);

    PlaceCarAt(2);
    Type(u'A');
    EXPECT_EQ(tests::PlayerCarColumn(Board()), 1);
    Type(u'A');
    EXPECT_EQ(tests::PlayerCarColumn(Board()), 1);
}

TEST_F(SteeringTest, EdgeTestNamesTheSideTheCarTouches)
{
    PlaceCarAt(1);
    EXPECT_TRUE(game::car_at_edge(u'l'));
    EXPECT_FALSE(game::car_at_edge(u'r'));
    EXPECT_FALSE(game::car_at_edge(u'L'));
    PlaceCarAt(28);
    EXPECT_TRUE(game::car_at_edge(u'r'));
    EXPECT_FALSE(game::car_at_edge(u'l'));
    PlaceCarAt(15);
    EXPECT_FALSE(game::car_at_edge(u'r'));
    EXPECT_FALSE(game::car_at_edge(u'l'));
}

TEST_F(SteeringTest, AfterAWheelAtASideIsHitSteeringThatWayStaysOnTheBoard)
{
    // The wheel that made the side's test true is an obstacle's now; the
    // other cells in the side column must still not step off the board.
    struct Case {
        const char* name;
        int anchor;
        int wheel_column;
        char16_t key;
        std::vector<std::string> after;  // columns 0..4 or 25..29, rows 61..64
    };
    const Case cases[] = {
        {"right side, D", 28, 29, u'D', {"....C", "...CC", "....C", "...CX"}},
        {"left side, A", 1, 0, u'A', {"C....", "CC...", "C....", "XC..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceCarAt(c.anchor);
        Board().Cells(c.wheel_column, 64) = game::kObstacle;
        Type(c.key);
        const int left = c.anchor == 1 ? 0 : 25;
        EXPECT_EQ(tests::BoardPicture(Board(), left, 61, 5, 4), c.after);
    }
}

TEST_F(SteeringTest, TypedCharacterIsLeftAsItWas)
{
    for (char16_t key : {u'D', u'a', u'x'}) {
        char16_t typed = key;
        window->matKeyPress(&window->mat, typed);
        EXPECT_EQ(typed, key);
    }
}

TEST_F(SteeringTest, OtherKeysOnTheRealBoardChangeNothing)
{
    const auto before = tests::BoardPicture(Board());
    using tests::Key;
    for (const Key key : {Key::Return, Key::Left, Key::Right, Key::Up, Key::Down, Key::Tab, Key::Escape,
                          Key::Backspace, Key::F1, Key::Shift})
        tests::Press(Board(), key);
    tests::Type(Board(), u"WwSs0123456789 qQeE.-");
    EXPECT_EQ(tests::BoardPicture(Board()), before);

    // Letters typed with Alt are the desktop's (menus, shortcuts), not the game's.
    for (const bool shift : {false, true}) {
        tests::TypeWithAlt(Board(), u'd', shift);
        EXPECT_EQ(tests::BoardPicture(Board()), before);
        tests::TypeWithAlt(Board(), u'a', shift);
        EXPECT_EQ(tests::BoardPicture(Board()), before);
    }

    // The same board does steer on the characters that steer.
    tests::Type(Board(), u"dD");
    EXPECT_EQ(tests::PlayerCarColumn(Board()), 17);
    tests::Type(Board(), u"aaA");
    EXPECT_EQ(tests::PlayerCarColumn(Board()), 14);
}

TEST_F(SteeringTest, SteeringIntoAnObstacleTakesItsCellsAndTheGameGoesOn)
{
    // 'C' car, 'X' obstacle; rows 60..64, columns 12..18.
    tests::DrawOnBoard(Board(), 12, 60,
                       {
                           ".......",
                           "...C.X.",
                           "..CCCX.",
                           "...C...",
                           "..C.C..",
                       });
    Type(u'D');
    // (17, 62) becomes the car's; (17, 61), inside the car's new box but not
    // one of its cells, stays an obstacle.
    EXPECT_EQ(tests::BoardPicture(Board(), 12, 60, 7, 5), (std::vector<std::string>{
                                                               ".......",
                                                               "....CX.",
                                                               "...CCC.",
                                                               "....C..",
                                                               "...C.C.",
                                                           }));
}

} // namespace
