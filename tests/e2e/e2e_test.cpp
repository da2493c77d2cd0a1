// The shipped program in a real window, played as a person plays it: started
// from the build on an X display with a window manager, typed into with the
// keyboard, read from screenshots.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <cmath>
#include <cstdlib>
#include <set>

#include "tests/e2e/desktop.h"
#include "tests/e2e/session.h"

namespace {

using e2e::Board;
using e2e::Desktop;
using e2e::Game;
using e2e::kSafeFromHitsMs;
using e2e::Playing;

const std::vector<std::pair<int, int>> kStartCar = {{15, 61}, {14, 62}, {15, 62}, {16, 62},
                                                    {15, 63}, {14, 64}, {16, 64}};

std::vector<std::pair<int, int>> CellsOf(const Board& board, char look)
{
    std::vector<std::pair<int, int>> cells;
    for (int row = 0; row < static_cast<int>(board.rows.size()); ++row) {
        for (int column = 0; column < static_cast<int>(board.rows[row].size()); ++column) {
            if (board.rows[row][column] == look)
                cells.emplace_back(column, row);
        }
    }
    return cells;
}

class EndToEnd : public ::testing::Test {
protected:
    Desktop desktop;
    e2e::Session session{desktop};
};

TEST_F(EndToEnd, StartsWithItsWindowAndTheCarAtTheBottomCentre)
{
    Playing game(desktop, session.GameLaunch());

    EXPECT_EQ(game.Client().size(), QSize(378, 560));

    // Motif hints: flags, functions, decorations. Minimise (function 0x8,
    // decoration 0x20) and close (function 0x20); no maximise (0x10, 0x40).
    const QString hints = desktop.Run("xprop", {"-id", game.Window(), "_MOTIF_WM_HINTS"});
    const auto values = QRegularExpression(R"(= (\w+), (\w+), (\w+))").match(hints);
    ASSERT_TRUE(values.hasMatch()) << hints.toStdString();
    const unsigned functions = values.captured(2).toUInt(nullptr, 16);
    const unsigned decorations = values.captured(3).toUInt(nullptr, 16);
    EXPECT_TRUE(functions & 0x8);
    EXPECT_TRUE(functions & 0x20);
    EXPECT_FALSE(functions & 0x10);
    EXPECT_TRUE(decorations & 0x20);
    EXPECT_FALSE(decorations & 0x40);

    const Board& board = game.FirstBoard();
    EXPECT_EQ(board.Count('?'), 0) << board.Dump();
    EXPECT_EQ(CellsOf(board, 'C'), kStartCar) << board.Dump();
    EXPECT_EQ(board.rows[0].find('X'), std::string::npos) << "row 0 never holds an obstacle\n" << board.Dump();
}

// What the window system shows of the window before the game paints it (a
// window just mapped, a part uncovered while the game is busy) is the
// window's face, not black or the leftovers of what was there.
TEST_F(EndToEnd, WhereTheGameHasNotPaintedYetTheWindowShowsItsFace)
{
    if (!e2e::Session::BoxIsTheLayers())
        GTEST_SKIP() << "Wine shows its windows before they paint its own way";
    Playing game(desktop, session.GameLaunch());
    const QRgb face = desktop.Screenshot().pixel(game.Client().topLeft() + QPoint(2, 2));

    // A larger size forced on the window (no window manager to hold it at
    // its own) while the game cannot paint.
    game.Process().Pause();
    desktop.EndWindowManager();
    desktop.Run("xdotool", {"windowmove", game.Window(), "0", "0"});
    desktop.Run("xdotool", {"windowsize", game.Window(), "700", "750"});
    QRect client;
    const bool resized =
        e2e::WaitUntil([&] { return (client = desktop.ClientRect(game.Window())).size() == QSize(700, 750); }, 5000);
    const QImage screen = desktop.Screenshot();
    game.Process().Resume();
    ASSERT_TRUE(resized) << "the window did not take the size forced on it";

    // The part of the window the game has never painted: right of and below
    // its layout.
    int other = 0;
    for (int y = client.top(); y <= client.bottom(); y += 5) {
        for (int x = client.left(); x <= client.right(); x += 5) {
            if (x - client.left() >= 378 || y - client.top() >= 560)
                other += screen.pixel(x, y) != face;
        }
    }
    EXPECT_EQ(other, 0) << "pixels not of the window's face, of every 25";
}

TEST_F(EndToEnd, TheWindowOffersTheGameIconAtEachSizeItIsDrawnIn)
{
    Playing game(desktop, session.GameLaunch());

    const std::vector<QImage> icons = desktop.WindowIcons(game.Window());
    std::set<int> sizes;
    for (const QImage& icon : icons) {
        ASSERT_EQ(icon.width(), icon.height());
        sizes.insert(icon.width());
        const QString drawn = QStringLiteral(TELA_SOURCE_DIR "/data/icons/%1x%1/tela.png").arg(icon.width());
        const QImage expected = QImage(drawn).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(expected.isNull()) << "a picture of a size not drawn: " << drawn.toStdString();
        EXPECT_EQ(icon, expected) << drawn.toStdString();
    }
    // The title bar's and the taskbar's sizes, at least.
    EXPECT_TRUE(sizes.count(16) && sizes.count(32)) << icons.size() << " pictures";
}

// Steering, as far as it gets before an obstacle could possibly land; false
// when it ran out of time and should be tried again with a fresh game.
bool SteerAcrossTheBoard(const Desktop& desktop, const e2e::Session& session)
{
    Playing game(desktop, session.GameLaunch());
    const auto car_at = [&](int column) {
        return game.ReadUntil([&](const Board& b) { return b.CarColumn() == column; }).CarColumn() == column;
    };
    const auto in_time = [&] { return game.Elapsed() < kSafeFromHitsMs; };

    EXPECT_TRUE(car_at(15));
    const std::pair<const char*, int> steps[] = {{"d", 16}, {"D", 17}, {"a", 16}, {"A", 15}};
    for (const auto& [key, column] : steps) {
        desktop.TypeInto(game.Window(), key);
        EXPECT_TRUE(car_at(column)) << "after " << key;
    }
    if (!in_time())
        return false;

    desktop.TypeInto(game.Window(), "ddddddddddddd");
    EXPECT_TRUE(car_at(28));
    desktop.TypeInto(game.Window(), "dDd");
    QThread::msleep(300);
    EXPECT_EQ(game.Read().CarColumn(), 28) << "the right side stops the car";
    if (!in_time())
        return false;

    desktop.TypeInto(game.Window(), "aaaaaaaaaaaaaaaaaaaaaaaaaaa");
    EXPECT_TRUE(car_at(1));
    desktop.TypeInto(game.Window(), "aAa");
    desktop.KeysInto(game.Window(), {"Left", "Right", "Up", "Down", "Tab", "w", "s", "W", "S", "0", "5", "9",
                                     "space", "Return"});
    QThread::msleep(300);
    const Board board = game.Read();
    if (!in_time())
        return false;
    EXPECT_EQ(board.CarColumn(), 1) << "other keys leave the car where it is\n" << board.Dump();
    return true;
}

TEST_F(EndToEnd, TypedCharactersSteerTheCarOneColumnEachUpToEitherSide)
{
    // Random obstacles may end a game early on a slow machine; a fresh game
    // is then tried, three times at most.
    bool done = false;
    for (int attempt = 1; attempt <= 3 && !done && !HasFailure(); ++attempt)
        done = SteerAcrossTheBoard(desktop, session);
    EXPECT_TRUE(done) << "three games ran out of time";
}

TEST_F(EndToEnd, ObstaclesComeInTheTopRowsAndFallWhileTheCarStaysWhole)
{
    Playing game(desktop, session.GameLaunch());
    bool seen_at_top = false;
    bool seen_lower = false;
    // 20 s without any obstacle car has a chance of about 1 in 10^10.
    const auto done = [&] { return seen_at_top && seen_lower && game.Elapsed() > 3000; };
    while (game.Elapsed() < 20000 && !done()) {
        const Board board = game.Read();
        // The board was read no later than this.
        const qint64 after = game.Elapsed();
        if (game.GameOverShown())
            break;
        ASSERT_EQ(board.Count('?'), 0) << board.Dump();
        int lowest = 0;
        for (const auto& [column, row] : CellsOf(board, 'X')) {
            ASSERT_GT(row, 0) << board.Dump();
            ASSERT_GT(column, 0) << "column 0 never receives an obstacle\n" << board.Dump();
            lowest = std::max(lowest, row);
            (row <= 4 ? seen_at_top : seen_lower) = true;
        }
        // An obstacle car enters in rows 1 to 4 and falls a row a tick, at
        // most one tick every 150 ms this early in the game.
        EXPECT_LE(lowest, 4 + after / 150 + 1) << board.Dump();
        if (after < kSafeFromHitsMs) {
            ASSERT_EQ(board.CarColumn(), 15) << board.Dump();
        }
        QThread::msleep(100);
    }
    EXPECT_TRUE(seen_at_top);
    EXPECT_TRUE(seen_lower);
}

TEST_F(EndToEnd, LeftAloneTheGameEndsWithTheBoxAndExitsWithZero)
{
    // How openbox draws the box's caption in a title bar with room for it.
    const Desktop::TitleInk caption = e2e::Session::BoxIsTheLayers() ? desktop.CaptionInk(":/") : Desktop::TitleInk{};

    Playing game(desktop, session.GameLaunch());
    // About one tick in fifteen brings an obstacle car that lands on the car
    // where it starts (6.8 %). With ticks never slower than 150 ms, 400 ticks
    // take at most 60 s, and none of them bringing one has a chance of
    // 0.932^400, below 10^-12; 9 s more for the fall and slack for a loaded
    // machine make 120 s.
    ASSERT_TRUE(e2e::WaitUntil([&] { return game.GameOverShown(); }, 120000, 200)) << "no Game Over box";
    const QString box = desktop.FindWindows(":/").front();

    const Board board = game.Read(desktop.FrameRect(box));
    const auto bottom = std::vector<std::string>(board.rows.end() - 4, board.rows.end());
    int car_cells = 0;
    int obstacle_cells = 0;
    for (const std::string& row : bottom) {
        EXPECT_EQ(row.find_first_of("? "), std::string::npos) << board.Dump();
        car_cells += static_cast<int>(std::count(row.begin(), row.end(), 'C'));
        obstacle_cells += static_cast<int>(std::count(row.begin(), row.end(), 'X'));
    }
    EXPECT_LT(car_cells, 7) << "the board behind the box shows the hit\n" << board.Dump();
    EXPECT_GT(obstacle_cells, 0) << board.Dump();

    // The box comes to the front. The layer's own box shows the caption
    // whole in its title bar, beside openbox's buttons, and its text and
    // button in the middle; Windows' box lays itself out.
    ASSERT_TRUE(e2e::WaitUntil([&] { return desktop.Run("xdotool", {"getactivewindow"}).trimmed() == box; }, 5000));
    if (e2e::Session::BoxIsTheLayers()) {
        EXPECT_TRUE(desktop.TitleShows(box, caption)) << "the title bar does not show \":/\" whole";
        const QImage inside = desktop.Screenshot().copy(desktop.ClientRect(box));
        int left = inside.width();
        int right = -1;
        for (int y = 0; y < inside.height(); ++y) {
            for (int x = 0; x < inside.width(); ++x) {
                if (inside.pixel(x, y) != inside.pixel(0, 0)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        EXPECT_LE(std::abs((left + right) - (inside.width() - 1)), 3)
            << "ink from " << left << " to " << right << " in a box " << inside.width() << " wide";
    }

    desktop.KeysInto(box, {"Return"});
    ASSERT_TRUE(game.Process().WaitForExit(10000));
    EXPECT_FALSE(game.Process().Crashed());
    EXPECT_EQ(game.Process().ExitCode(), 0);
    EXPECT_TRUE(desktop.FindWindows("tela").isEmpty());
    EXPECT_TRUE(desktop.FindWindows(":/").isEmpty());
}

TEST_F(EndToEnd, ClosingTheWindowEndsTheGameAtOnceWithZero)
{
    Playing game(desktop, session.GameLaunch());
    QThread::msleep(1000);
    desktop.KeysInto(game.Window(), {"alt+F4"});  // openbox's close
    bool box_seen = false;
    const bool ended = e2e::WaitUntil(
        [&] {
            box_seen = box_seen || game.GameOverShown();
            return !game.Process().Running();
        },
        5000);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(game.Process().Crashed());
    EXPECT_EQ(game.Process().ExitCode(), 0);
    EXPECT_FALSE(box_seen);
}

TEST_F(EndToEnd, MinimisedGameGoesOnAndStillEndsWithTheBox)
{
    Playing game(desktop, session.GameLaunch());
    // xdotool only asks openbox to minimise the window (its --sync does not
    // wait for it); the window is minimised once openbox says so.
    desktop.Run("xdotool", {"windowminimize", game.Window()});
    EXPECT_TRUE(e2e::WaitUntil(
        [&] { return desktop.Run("xprop", {"-id", game.Window(), "WM_STATE"}).contains("Iconic"); }, 5000));

    // The same bound as a game left alone. The box is typed into once it is
    // on the screen: a window found by its name alone may not be mapped yet,
    // and a key sent then goes elsewhere.
    ASSERT_TRUE(e2e::WaitUntil([&] { return game.GameOverShown(); }, 120000, 200)) << "no Game Over box";
    const QString box = desktop.FindWindows(":/").front();

    desktop.KeysInto(box, {"Return"});
    // What the desktop shows, should the game not end, says where the Return
    // went.
    ASSERT_TRUE(game.Process().WaitForExit(10000)) << "the box " << box.toStdString() << " after Return:\n"
                                                   << desktop.Describe().toStdString();
    EXPECT_EQ(game.Process().ExitCode(), 0);
}

// A screen of twice the density: the layout, drawn for 96 dots per inch, is
// scaled whole, and every cell is a crisp 16 x 16 square of its colour.
TEST(EndToEndAtTwiceTheDensity, TheLayoutDoublesAndEveryCellIsASolidSixteenPixelSquare)
{
    const Desktop desktop(QSize(1280, 1280));
    const e2e::Session session(desktop, 2);
    Playing game(desktop, session.GameLaunch(), 2);
    EXPECT_EQ(game.Client().size(), QSize(2 * 378, 2 * 560));

    const QImage screen = desktop.Screenshot();
    const Board board = e2e::ReadBoard(screen, game.Client(), {}, 2);
    EXPECT_EQ(board.Count('?'), 0) << board.Dump();
    EXPECT_EQ(CellsOf(board, 'C'), kStartCar) << board.Dump();

    // The labels keep their places, doubled: "Score" from (16, 48), the
    // score from (16, 96), nothing else left of the board.
    const QImage client = screen.copy(game.Client());
    const QRgb background = client.pixel(4, 4);
    int title_ink = 0;
    int score_ink = 0;
    for (int y = 0; y < client.height(); ++y) {
        for (int x = 0; x < 2 * 58; ++x) {
            if (client.pixel(x, y) == background)
                continue;
            ASSERT_GE(x, 16) << "ink at " << x << ", " << y;
            if (y >= 48 && y < 48 + 2 * 21)
                ++title_ink;
            else if (y >= 96 && y < 96 + 2 * 20)
                ++score_ink;
            else
                ADD_FAILURE() << "ink at " << x << ", " << y;
        }
    }
    EXPECT_GT(title_ink, 4 * 40);
    EXPECT_GT(score_ink, 4 * 10);
}

// Densities at which the layout's 8-pixel cells come to fractions of the
// screen's pixels (110 and 120 %: 8.8 and 9.6): every cell is a whole square
// of one size (9 and 10 pixels), and the window holds the whole board, its
// last row of cells too, though 65 rows of them need more than the layout's
// board, scaled, has.
TEST(EndToEndAtFractionalDensities, EveryCellIsAWholeSquareOfOneSizeAndTheBoardIsWhole)
{
    for (const double scale : {1.1, 1.2}) {
        SCOPED_TRACE(scale);
        const Desktop desktop(QSize(1024, 1024));
        const e2e::Session session(desktop, scale);
        Game game(desktop, session.GameLaunch());
        const QString window = game.WaitForWindow();
        ASSERT_FALSE(window.isEmpty());
        const QRect client = desktop.ClientRect(window);
        const int size = static_cast<int>(std::lround(8 * scale));
        Board board;
        e2e::WaitUntil(
            [&] {
                board = e2e::ReadBoardFromTheCar(desktop.Screenshot(), client, size);
                return board.CarColumn() == 15 && board.Count('?') == 0;
            },
            10000, 50);
        EXPECT_EQ(board.Count('?'), 0) << board.Dump();
        EXPECT_EQ(CellsOf(board, 'C'), kStartCar) << board.Dump();
    }
}

TEST_F(EndToEnd, WithoutADisplayItSaysSoInOneLineAndFails)
{
    e2e::Launch launch = session.GameLaunch();
    launch.with_display = false;
    Game game(desktop, launch);
    ASSERT_TRUE(game.WaitForExit(10000));
    EXPECT_FALSE(game.Crashed()) << "no abort, no core dump";
    EXPECT_NE(game.ExitCode(), 0);
    const QString said = game.Stderr().trimmed();
    EXPECT_EQ(said.count('\n'), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("cannot open a window")) << said.toStdString();
}

} // namespace
