// What the window manager offers a player for the game's window, and what
// it does when asked: no maximise, and a maximise asked for all the same
// leaves the window its size; a size it forces (the whole screen) still shows
// the whole board, going on.
//
// Whatever the window manager does to the game, at whatever moment, during
// play or while the "Game Over" box is open: minimise, restore, resize
// larger and smaller, move the focus to another program and back, close.
// After each action that leaves the game in front, a typed key still steers
// the car. Every path ends with exit status 0, at most one box, and nothing
// said on standard error. The moments and actions follow from a printed seed.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <set>

#include "tests/e2e/desktop.h"
#include "tests/e2e/session.h"

namespace {

using e2e::Desktop;
using e2e::Game;
using e2e::Playing;

class WindowManager {
public:
    WindowManager(const Desktop& desktop, std::mt19937& chance) : desktop_(desktop), chance_(chance)
    {
        elsewhere_process_ = desktop.Start("xmessage", {"-name", "elsewhere", "-title", "elsewhere", "another program"});
        e2e::WaitUntil([&] { return !(elsewhere_ = First(desktop.FindWindows("elsewhere"))).isEmpty(); }, 10000);
        if (elsewhere_.isEmpty())
            throw std::runtime_error("the other program's window did not come");
    }

    // One action on `window` that leaves it open.
    struct Action {
        QString done;
        std::optional<bool> window_in_front;  // how it leaves the window, if it changes that
    };
    Action Act(const QString& window)
    {
        switch (Draw(6)) {
        case 0:
            Xdotool({"windowminimize", window});
            return {"minimise", false};
        case 1:
        case 2:
            // Activating restores a minimised window and takes the focus back.
            Xdotool({"windowactivate", window});
            return {"restore", true};
        case 3: {
            const int width = 200 + Draw(800);
            const int height = 200 + Draw(560);
            Xdotool({"windowsize", window, QString::number(width), QString::number(height)});
            return {QString("resize to %1 x %2").arg(width).arg(height), std::nullopt};
        }
        case 4:
            Xdotool({"windowactivate", elsewhere_});
            return {"focus away", false};
        default:
            Xdotool({"windowmove", window, QString::number(Draw(600)), QString::number(Draw(300))});
            return {"move", std::nullopt};
        }
    }

    // openbox's close keystroke, with the window brought to the front first.
    // The game may have ended a moment ago: with its modal box open, openbox
    // brings the box to the front instead of the game's window, and the
    // keystroke closes the box, which ends the game as well. (An activation
    // that waits for the game's own window would wait for good.)
    void Close(const QString& window) const
    {
        Xdotool({"windowactivate", window});
        e2e::WaitUntil(
            [&] {
                const QString active = desktop_.Run("xdotool", {"getactivewindow"}).trimmed();
                return active == window || desktop_.Run("xdotool", {"getwindowname", active}).trimmed() == ":/";
            },
            5000);
        Xdotool({"key", "alt+F4"});
    }

    int Draw(int n) { return std::uniform_int_distribution<int>(0, n - 1)(chance_); }

private:
    static QString First(const QStringList& windows) { return windows.isEmpty() ? QString() : windows.front(); }
    void Xdotool(const QStringList& arguments) const { desktop_.Run("xdotool", arguments); }

    const Desktop& desktop_;
    std::mt19937& chance_;
    e2e::Process elsewhere_process_;
    QString elsewhere_;
};

std::uint32_t SeedToPlay()
{
    if (const char* given = std::getenv("TELA_WINDOW_MANAGER_SEED"))
        return static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10));
    return std::random_device{}();
}

// What the game said on standard error, less the toolkit's notice that the
// tests run as root without a runtime directory.
QString Complaints(Game& game)
{
    QStringList lines = game.Stderr().split('\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString& line) { return line.startsWith("QStandardPaths: XDG_RUNTIME_DIR"); });
    return lines.join('\n');
}

// A change of the window's state through the window manager, as a taskbar,
// a keystroke or a double click on the title bar asks for it (EWMH's
// _NET_WM_STATE message), then one it surely carries out, after which the
// first has been carried out or refused: what `_NET_WM_STATE` says then.
QString AskForState(const Desktop& desktop, const QString& window, const QString& change)
{
    QString state;
    const auto above = [&] {
        return (state = desktop.Run("xprop", {"-id", window, "_NET_WM_STATE"})).contains("_NET_WM_STATE_ABOVE");
    };
    const bool was_above = above();
    desktop.Run("wmctrl", {"-i", "-r", window, "-b", change});
    desktop.Run("wmctrl", {"-i", "-r", window, "-b", "toggle,above"});
    EXPECT_TRUE(e2e::WaitUntil([&] { return above() != was_above; }, 5000)) << "openbox did not keep a window above";
    return state;
}

TEST(WindowManagerOffers, NoMaximiseAndAMaximiseAskedForLeavesTheWindowItsSize)
{
    const Desktop desktop;
    const e2e::Session session(desktop);
    const Playing game(desktop, session.GameLaunch());

    // What openbox lets the player do with the window, as its menu and
    // buttons offer it.
    QString actions;
    EXPECT_TRUE(e2e::WaitUntil(
        [&] {
            actions = desktop.Run("xprop", {"-id", game.Window(), "_NET_WM_ALLOWED_ACTIONS"});
            return actions.contains("_NET_WM_ACTION_MINIMIZE") && !actions.contains("_NET_WM_ACTION_MAXIMIZE");
        },
        5000))
        << actions.toStdString();
    EXPECT_TRUE(actions.contains("_NET_WM_ACTION_CLOSE")) << actions.toStdString();

    const QString state = AskForState(desktop, game.Window(), "add,maximized_vert,maximized_horz");
    EXPECT_FALSE(state.contains("_NET_WM_STATE_MAXIMIZED")) << state.toStdString();
    EXPECT_EQ(desktop.ClientRect(game.Window()).size(), QSize(378, 560));
    // Nor is a larger frame to be dragged.
    desktop.Run("xdotool", {"windowsize", game.Window(), "700", "750"});
    AskForState(desktop, game.Window(), "remove,fullscreen");
    EXPECT_EQ(desktop.ClientRect(game.Window()).size(), QSize(378, 560));
}

// A desktop may still force a size, as a tiling layout or a kiosk does:
// without a window manager, the size asked for by another program is the
// window's. The game shows the whole board where it always is, and goes on
// showing every change.
TEST(WindowManagerOffers, AtASizeForcedOnItTheWholeBoardShowsAndGoesOn)
{
    Desktop desktop(QSize(800, 700));
    const e2e::Session session(desktop);
    const Playing game(desktop, session.GameLaunch());

    desktop.EndWindowManager();
    desktop.Run("xdotool", {"windowmove", game.Window(), "0", "0"});
    desktop.Run("xdotool", {"windowsize", game.Window(), "800", "700"});
    QRect client;
    ASSERT_TRUE(e2e::WaitUntil(
        [&] { return (client = desktop.ClientRect(game.Window())).size() == QSize(800, 700); }, 5000))
        << "the window did not take the size forced on it";
    EXPECT_EQ(e2e::WholeBoardGoingOn([&] { return e2e::ReadBoard(desktop.Screenshot(), client); }), "");
}

enum class SteeringCheck { Steered, NotInFront, KeyNotTaken, Unseen };

// Where the board's cells end in the window: it must be at least this large
// for the screen to show the car.
constexpr QSize kBoardInView(58 + 2 + 240, 17 + 2 + 520);

// With the game's window in front: a "d" typed on the keyboard ("a" at the
// right side), without touching the window, moves the car one column, as the
// screen shows. Unseen when the screen cannot tell: the window is too small
// to show the car, or the car was hit meanwhile (and the box takes the front).
SteeringCheck TypeAndWatchTheCar(const Desktop& desktop, const QString& window)
{
    const auto box_open = [&] { return !desktop.FindWindows(":/", /*only_visible=*/false).isEmpty(); };
    bool in_front = false;
    e2e::WaitUntil([&] { return (in_front = desktop.Run("xdotool", {"getactivewindow"}).trimmed() == window) || box_open(); },
                   5000);
    if (!in_front)
        return box_open() ? SteeringCheck::Unseen : SteeringCheck::NotInFront;
    const QRect client = desktop.ClientRect(window);
    if (client.width() < kBoardInView.width() || client.height() < kBoardInView.height())
        return SteeringCheck::Unseen;
    const auto car = [&] { return e2e::ReadBoard(desktop.Screenshot(), client).CarColumn(); };
    int before = -1;
    if (!e2e::WaitUntil([&] { return (before = car()) >= 0; }, 2000))
        return SteeringCheck::Unseen;
    const int expected = before < 28 ? before + 1 : before - 1;
    desktop.Run("xdotool", {"key", before < 28 ? "d" : "a"});
    int after = before;
    if (e2e::WaitUntil([&] { return (after = car()) == expected; }, 5000, 20))
        return SteeringCheck::Steered;
    return after < 0 ? SteeringCheck::Unseen : SteeringCheck::KeyNotTaken;
}

class WindowManagerActions : public ::testing::TestWithParam<bool> {
protected:
    // Room for every move and resize, with the board still in view.
    Desktop desktop{QSize(1600, 1200)};
    e2e::Session session{desktop};
};

// With `close_during_play`, a close may come at any moment; without, the game
// runs to its end and the actions go on while the box is open.
TEST_P(WindowManagerActions, AtRandomMomentsEndWithZeroAndAtMostOneBox)
{
    const bool close_during_play = GetParam();
    const std::uint32_t seed = SeedToPlay();
    std::cout << "window manager actions: seed " << seed << " (TELA_WINDOW_MANAGER_SEED=" << seed
              << " plays them again)" << std::endl;
    std::mt19937 chance(seed);
    WindowManager manager(desktop, chance);

    Game game(desktop, session.GameLaunch());
    const QString window = game.WaitForWindow();
    ASSERT_FALSE(window.isEmpty());

    std::set<QString> boxes_seen;
    QStringList done;
    QElapsedTimer clock;
    clock.start();
    int box_actions_left = -1;  // until the box comes
    bool in_front = true;       // openbox gives a new window the focus
    int steered = 0;
    // The longest a game left alone can last, with slack (see the end-to-end
    // test of a game left alone), then one more minute for the box.
    while (game.Running() && clock.elapsed() < 180000) {
        const QStringList boxes = desktop.FindWindows(":/", /*only_visible=*/false);
        ASSERT_LE(boxes.size(), 1) << done.join(", ").toStdString();
        boxes_seen.insert(boxes.begin(), boxes.end());
        if (boxes.isEmpty() && !boxes_seen.empty()) {
            // The box came and is gone (closing the game's window closed it):
            // the game is ending, not playing again.
            ASSERT_TRUE(game.WaitForExit(5000)) << done.join(", ").toStdString() << "\n"
                                                << desktop.Describe().toStdString();
            break;
        }

        QThread::msleep(static_cast<unsigned long>(manager.Draw(400)));
        if (boxes.isEmpty()) {
            if (close_during_play && manager.Draw(15) == 0) {
                done << "close";
                manager.Close(window);
                ASSERT_TRUE(game.WaitForExit(5000)) << done.join(", ").toStdString() << "\n"
                                                    << desktop.Describe().toStdString() << game.Stderr().toStdString();
                break;
            }
            const WindowManager::Action action = manager.Act(window);
            done << action.done;
            in_front = action.window_in_front.value_or(in_front);
            if (in_front) {
                const SteeringCheck check = TypeAndWatchTheCar(desktop, window);
                ASSERT_NE(check, SteeringCheck::NotInFront) << "after " << done.join(", ").toStdString() << "\n"
                                                            << desktop.Describe().toStdString();
                ASSERT_NE(check, SteeringCheck::KeyNotTaken) << "the car did not move on a typed key after "
                                                             << done.join(", ").toStdString();
                steered += check == SteeringCheck::Steered;
            }
            continue;
        }
        // The box is open: a few actions on the game's window or on the box
        // (closing the game's window among them), then the box is dismissed.
        if (box_actions_left < 0)
            box_actions_left = 1 + manager.Draw(8);
        if (box_actions_left > 0) {
            --box_actions_left;
            if (manager.Draw(7) == 0) {
                done << "close the game's window (box open)";
                manager.Close(window);
            } else {
                done << manager.Act(manager.Draw(2) == 0 ? window : boxes.front()).done + " (box open)";
            }
            continue;
        }
        if (manager.Draw(2) == 0) {
            done << "Return on the box";
            desktop.KeysInto(boxes.front(), {"Return"});
        } else {
            done << "close the box";
            manager.Close(boxes.front());
        }
        ASSERT_TRUE(game.WaitForExit(5000)) << done.join(", ").toStdString() << "\n"
                                            << desktop.Describe().toStdString() << game.Stderr().toStdString();
    }

    const std::string actions = done.join(", ").toStdString();
    ASSERT_FALSE(game.Running()) << "still running after " << actions;
    EXPECT_FALSE(game.Crashed()) << actions;
    EXPECT_EQ(game.ExitCode(), 0) << actions;
    EXPECT_LE(boxes_seen.size(), 1u) << actions;
    if (!close_during_play) {
        EXPECT_EQ(boxes_seen.size(), 1u) << actions;
    }
    EXPECT_EQ(Complaints(game).toStdString(), "") << actions;
    EXPECT_TRUE(desktop.FindWindows("tela", false).isEmpty()) << actions;
    EXPECT_TRUE(desktop.FindWindows(":/", false).isEmpty()) << actions;
    std::cout << done.size() << " actions: " << actions << "; the car steered after " << steered << " of them"
              << std::endl;
}

INSTANTIATE_TEST_SUITE_P(DuringPlayOrTheBox, WindowManagerActions, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "CloseMayComeAnyTime" : "PlayToTheBox";
                         });

} // namespace
