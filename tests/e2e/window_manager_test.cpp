// Whatever the window manager does to the game, at whatever moment, during
// play or while the "Game Over" box is open: minimise, restore, resize
// larger and smaller, move the focus to another program and back, close.
// Every path ends with exit status 0, at most one box, and nothing said on
// standard error. The moments and actions follow from a printed seed.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <set>

#include "tests/e2e/desktop.h"

namespace {

using e2e::Desktop;
using e2e::Game;

class WindowManager {
public:
    WindowManager(const Desktop& desktop, std::mt19937& chance) : desktop_(desktop), chance_(chance)
    {
        elsewhere_process_ = desktop.Start("xmessage", {"-name", "elsewhere", "-title", "elsewhere", "another program"});
        e2e::WaitUntil([&] { return !(elsewhere_ = First(desktop.FindWindows("elsewhere"))).isEmpty(); }, 10000);
        if (elsewhere_.isEmpty())
            throw std::runtime_error("the other program's window did not come");
    }

    // One action on `window` that leaves it open; what was done.
    QString Act(const QString& window)
    {
        switch (Draw(6)) {
        case 0:
            Xdotool({"windowminimize", window});
            return "minimise";
        case 1:
        case 2:
            // Activating restores a minimised window and takes the focus back.
            Xdotool({"windowactivate", window});
            return "restore";
        case 3: {
            const int width = 200 + Draw(800);
            const int height = 200 + Draw(560);
            Xdotool({"windowsize", window, QString::number(width), QString::number(height)});
            return QString("resize to %1 x %2").arg(width).arg(height);
        }
        case 4:
            Xdotool({"windowactivate", elsewhere_});
            return "focus away";
        default:
            Xdotool({"windowmove", window, QString::number(Draw(600)), QString::number(Draw(300))});
            return "move";
        }
    }

    // openbox's close keystroke, with the window brought back first.
    void Close(const QString& window) const
    {
        Xdotool({"windowactivate", "--sync", window});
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

class WindowManagerActions : public ::testing::TestWithParam<bool> {
protected:
    Desktop desktop;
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

    Game game(desktop);
    const QString window = game.WaitForWindow();
    ASSERT_FALSE(window.isEmpty());

    std::set<QString> boxes_seen;
    QStringList done;
    QElapsedTimer clock;
    clock.start();
    int box_actions_left = -1;  // until the box comes
    // The longest a game left alone can last, with slack (see the end-to-end
    // test of a game left alone), then one more minute for the box.
    while (game.Running() && clock.elapsed() < 180000) {
        const QStringList boxes = desktop.FindWindows(":/", /*only_visible=*/false);
        ASSERT_LE(boxes.size(), 1) << done.join(", ").toStdString();
        boxes_seen.insert(boxes.begin(), boxes.end());

        QThread::msleep(static_cast<unsigned long>(manager.Draw(400)));
        if (boxes.isEmpty()) {
            if (close_during_play && manager.Draw(15) == 0) {
                done << "close";
                manager.Close(window);
                ASSERT_TRUE(game.WaitForExit(5000)) << done.join(", ").toStdString();
                break;
            }
            done << manager.Act(window);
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
                done << manager.Act(manager.Draw(2) == 0 ? window : boxes.front()) + " (box open)";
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
        ASSERT_TRUE(game.WaitForExit(5000)) << done.join(", ").toStdString();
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
    std::cout << done.size() << " actions: " << actions << std::endl;
}

INSTANTIATE_TEST_SUITE_P(DuringPlayOrTheBox, WindowManagerActions, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "CloseMayComeAnyTime" : "PlayToTheBox";
                         });

} // namespace
