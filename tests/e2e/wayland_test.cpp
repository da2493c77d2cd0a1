// The Linux program on Wayland desktops, through Qt's own Wayland platform:
// on sway, played to its "Game Over" box and closed from it with Return, and
// closed by the compositor, the game ends every time with its window gone
// and exit status 0, within a bound; on sway and on KDE's KWin, the window
// is offered at its size and never maximised; in a tile and in a kiosk,
// which maximise it all the same, the whole board shows, going on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "tests/e2e/desktop.h"
#include "tests/e2e/wayland_desktop.h"

namespace {

using e2e::Board;
using e2e::KioskDesktop;
using e2e::KWinDesktop;
using e2e::Playing;
using e2e::WaylandDesktop;
using e2e::WestonDesktop;

e2e::Launch OnWayland() { return {QStringLiteral(TELA_EXECUTABLE), {}, {"QT_QPA_PLATFORM=wayland"}}; }

bool WindowsGone(const e2e::WindowSystem& desktop)
{
    return e2e::WaitUntil(
        [&] { return desktop.FindWindows("tela", false).isEmpty() && desktop.FindWindows(":/", false).isEmpty(); },
        5000);
}

TEST(OnWayland, PlayedToTheBoxItSteersAndEndsOnReturnWithZero)
{
    const WaylandDesktop desktop;
    std::unique_ptr<Playing> game;
    // One column right and back, typed before an obstacle could land; on a
    // machine too slow for that, a fresh game, three at most.
    bool steered = false;
    for (int attempt = 1; attempt <= 3 && !steered; ++attempt) {
        game.reset();
        game = std::make_unique<Playing>(desktop, OnWayland());
        ASSERT_EQ(game->Client().size(), QSize(378, 560));
        const auto car_at = [&](int column) {
            return game->ReadUntil([&](const Board& board) { return board.CarColumn() == column; }).CarColumn() ==
                   column;
        };
        desktop.TypeInto(game->Window(), "d");
        const bool right = car_at(16);
        desktop.TypeInto(game->Window(), "a");
        steered = right && car_at(15);
        if (!steered && game->Elapsed() < e2e::kSafeFromHitsMs)
            FAIL() << "a typed \"d\" then \"a\" did not move the car one column right and back:\n"
                   << game->Read().Dump();
    }
    ASSERT_TRUE(steered) << "three games ran out of time";

    // The bound of a game left alone (see the X11 test of one).
    ASSERT_TRUE(e2e::WaitUntil([&] { return game->GameOverShown(); }, 120000, 200)) << "no Game Over box";
    desktop.KeysInto(desktop.FindWindows(":/").front(), {"Return"});
    ASSERT_TRUE(game->Process().WaitForExit(10000))
        << "still running 10 s after Return on the box:\n" << game->Process().Stderr().toStdString();
    EXPECT_FALSE(game->Process().Crashed());
    EXPECT_EQ(game->Process().ExitCode(), 0) << game->Process().Stderr().toStdString();
    EXPECT_TRUE(WindowsGone(desktop));
}

// Wayland has no word for "no maximise": a compositor knows it from a window
// whose least and greatest sizes are its size. sway floats such a window at
// that size, where it tiles the others. Put in a tile all the same, as a
// tiling layout or a kiosk does with every window, the game shows the whole
// board, wherever in the tile sway puts it, and goes on showing every
// change.
TEST(OnWayland, TheCompositorKeepsItsSizeAndATileForcedOnItShowsTheWholeBoardGoingOn)
{
    const WaylandDesktop desktop;
    const Playing game(desktop, OnWayland());
    EXPECT_EQ(game.Client().size(), QSize(378, 560));
    EXPECT_TRUE(desktop.Floating(game.Window())) << "sway tiled the game's window, as one of any size";

    desktop.Tile(game.Window());
    QRect client;
    ASSERT_TRUE(e2e::WaitUntil(
        [&] { return !desktop.Floating(game.Window()) && (client = desktop.ClientRect(game.Window())).width() > 378; },
        5000))
        << "sway did not tile the window";
    EXPECT_EQ(e2e::WholeBoardGoingOn([&] { return e2e::ReadBoardFromTheCar(desktop.Screenshot(), client, 8); }), "")
        << "in a tile of " << client.width() << " x " << client.height();
}

TEST(OnWayland, ClosedByTheCompositorItEndsWithZeroEachOfTwentyTimes)
{
    const WaylandDesktop desktop;
    for (int round = 1; round <= 20; ++round) {
        Playing game(desktop, OnWayland());
        desktop.Close(game.Window());
        ASSERT_TRUE(game.Process().WaitForExit(5000))
            << "game " << round << " of 20 still runs 5 s after the compositor closed its window:\n"
            << game.Process().Stderr().toStdString();
        ASSERT_FALSE(game.Process().Crashed()) << "game " << round;
        ASSERT_EQ(game.Process().ExitCode(), 0) << "game " << round << ": " << game.Process().Stderr().toStdString();
        ASSERT_TRUE(WindowsGone(desktop)) << "game " << round << " left its window";
    }
}

// A kiosk (cage) maximises its one window to the whole screen, whatever the
// window asks: the whole board shows, wherever cage puts it, and goes on
// showing every change.
TEST(InAKiosk, MaximisedAllTheSameTheWholeBoardShowsGoingOn)
{
    KioskDesktop kiosk(OnWayland());
    EXPECT_EQ(e2e::WholeBoardGoingOn([&] {
                  const QImage screen = kiosk.Screenshot();
                  return e2e::ReadBoardFromTheCar(screen, screen.rect(), 8);
              }),
              "");
    EXPECT_EQ(kiosk.Program().state(), QProcess::Running) << "the game ended before its box";
}

// The runs of columns of `band` with ink on its background, the colour of
// its left end: the marks drawn in it, left to right, each at least 4
// columns clear of the next.
std::vector<std::pair<int, int>> MarksIn(const QImage& band)
{
    const QRgb background = band.pixel(1, band.height() / 2);
    std::vector<std::pair<int, int>> marks;
    for (int x = 0; x < band.width(); ++x) {
        bool ink = false;
        for (int y = 2; y < band.height() - 2 && !ink; ++y)
            ink = qGray(band.pixel(x, y)) + 24 < qGray(background);
        if (!ink)
            continue;
        if (!marks.empty() && x - marks.back().second <= 4)
            marks.back().second = x;
        else
            marks.emplace_back(x, x);
    }
    return marks;
}

// Where the compositor draws no title bars (weston, GNOME's mutter), the
// game's window has one above its client area all the same, with its
// caption, minimise and close, and no maximise: three marks, the two
// buttons at its right end.
TEST(OnWeston, TheWindowsTitleBarOffersMinimiseAndCloseButNoMaximise)
{
    const WestonDesktop desktop;
    const e2e::Game game(desktop, OnWayland());
    QImage screen;
    std::optional<QPoint> cells;
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            screen = desktop.Screenshot();
            return (cells = e2e::FindTheCells(screen, screen.rect(), 8)).has_value();
        },
        10000))
        << "no board on weston's screen:\n" << game.Stderr().toStdString();
    const QRect client(*cells - QPoint(58 + 2, 17 + 2), QSize(378, 560));
    const QImage bar = screen.copy(client.left(), client.top() - 30, client.width(), 30);
    const std::vector<std::pair<int, int>> marks = MarksIn(bar);
    std::ostringstream seen;
    for (const auto& [from, to] : marks)
        seen << ' ' << from << ".." << to;
    ASSERT_EQ(marks.size(), 3u) << "marks in the title bar at" << seen.str();
    EXPECT_LT(std::abs((marks[0].first + marks[0].second) - client.width()), 8)
        << "a caption not centred:" << seen.str();
    EXPECT_GT(marks[1].first, client.width() - 60) << seen.str();
}

// On KDE's desktop, as KWin offers it: minimise and close, neither maximise
// nor a frame to drag larger; a maximise asked for all the same (the title
// bar's double click, a keystroke, a script) leaves the window its size; a
// close ends the game.
TEST(OnKDE, TheWindowIsOfferedNoMaximiseKeepsItsSizeAndEndsWithZeroOnClose)
{
    const KWinDesktop desktop;
    e2e::Game game(desktop, OnWayland());
    const QString window = game.WaitForWindow();
    ASSERT_FALSE(window.isEmpty()) << "no window within 10 s:\n" << game.Stderr().toStdString();

    const KWinDesktop::Offers offers = desktop.WhatItOffers(window);
    EXPECT_FALSE(offers.maximise);
    EXPECT_FALSE(offers.resize);
    EXPECT_TRUE(offers.minimise);
    EXPECT_TRUE(offers.close);
    EXPECT_EQ(offers.least, QSize(378, 560));
    EXPECT_EQ(offers.greatest, QSize(378, 560));
    EXPECT_EQ(desktop.ClientRect(window).size(), QSize(378, 560));

    // A maximised window answers within a round trip to the game; three
    // seconds is time enough for any answer.
    desktop.Maximise(window);
    QSize size;
    EXPECT_FALSE(e2e::WaitUntil([&] { return (size = desktop.ClientRect(window).size()) != QSize(378, 560); }, 3000))
        << "maximised to " << size.width() << " x " << size.height();

    desktop.Close(window);
    ASSERT_TRUE(game.WaitForExit(5000)) << "still running 5 s after KWin closed its window";
    EXPECT_FALSE(game.Crashed());
    EXPECT_EQ(game.ExitCode(), 0) << game.Stderr().toStdString();
    EXPECT_TRUE(WindowsGone(desktop));
}

} // namespace
