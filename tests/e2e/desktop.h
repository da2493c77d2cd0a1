#pragma once

// Desktops of the tests' own, the game started on them as a player would
// start it, and the tools a player's hands and eyes stand for: on X11 an X
// server (Xvfb) with a window manager (openbox), where xdotool types and
// clicks and ImageMagick takes screenshots; on Wayland the sway compositor
// (tests/e2e/wayland_desktop.h). Every process is started here and ended
// here, by its process id, also when a check fails; should the test process
// itself die, the kernel ends them with it.

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// Waits until `done` holds, looking every `poll_ms`; false after `timeout_ms`.
bool WaitUntil(const std::function<bool()>& done, int timeout_ms, int poll_ms = 50);

// What a process prints on its standard output until it prints `wanted`
// (by default, to the end of its first line), ends, or `timeout_ms` passes.
QByteArray ReadUntilSaid(QProcess& process, const QByteArray& wanted = "\n", int timeout_ms = 10000);

// Ends a process that still runs (SIGTERM, then SIGKILL) before it is freed.
struct EndProcess {
    void operator()(QProcess* process) const;
};
// A process started by the tests, which ends it however the test ends.
using Process = std::unique_ptr<QProcess, EndProcess>;

// How a program is started on a desktop (the game, or a tool): the program,
// and what differs from the desktop's usual environment.
struct Launch {
    QString program;
    QStringList arguments{};
    QStringList environment{};  // "NAME=value"
    bool with_display = true;
};

// What the tests do on a desktop, whichever its window system: start
// programs on it, look at its screen and its windows, type.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Starts a program on this desktop; it ends with the returned process.
    Process Start(const Launch& launch) const;
    Process Start(const QString& program, const QStringList& arguments) const;
    // Runs a tool on this desktop and returns what it printed; empty when it
    // failed.
    QString Run(const QString& program, const QStringList& arguments, int timeout_ms = 10000) const;

    virtual QImage Screenshot() const = 0;
    // Windows whose name is exactly `name`: the visible ones, or all mapped
    // and unmapped (a minimised window is unmapped).
    virtual QStringList FindWindows(const QString& name, bool only_visible = true) const = 0;
    // The window's client area on the screen.
    virtual QRect ClientRect(const QString& window) const = 0;
    // Gives the window the keyboard focus, then types with the real keyboard.
    virtual void TypeInto(const QString& window, const QString& text) const = 0;
    virtual void KeysInto(const QString& window, const QStringList& keys) const = 0;

protected:
    // The environment of a program started here, and what its process does
    // before it runs the program (it runs in the child, after fork).
    virtual QProcessEnvironment Environment() const = 0;
    virtual std::function<void()> ChildSetup() const = 0;
};

// The child ends when the test process ends, however it ends.
void DieWithParent();

class Desktop final : public WindowSystem {
public:
    explicit Desktop(QSize screen = {1024, 768});  // 24-bit colour, with openbox running

    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    const QString& Display() const { return display_; }

    QImage Screenshot() const override;

    // How the window manager draws `caption` in an active window's title bar:
    // the pixels that differ between a wide title bar that shows it and one
    // that shows nothing, each with its colour.
    struct TitleInk {
        std::vector<std::pair<QPoint, QRgb>> pixels;  // from the top left of their bounds
    };
    TitleInk CaptionInk(const QString& caption) const;
    // Whether the window's title bar shows `ink`, whole, anywhere in it.
    bool TitleShows(const QString& window, const TitleInk& ink) const;
    // The window's title bar as the screen shows it.
    QImage TitleBar(const QString& window) const;

    // What is on the desktop, for a failure's message: the active and the
    // focused window, and every window with a name, its state and place.
    QString Describe() const;

    QStringList FindWindows(const QString& name, bool only_visible = true) const override;
    QRect ClientRect(const QString& window) const override;
    // The window's client area with its frame.
    QRect FrameRect(const QString& window) const;
    // The pictures the window offers the window manager and taskbar as its
    // icon (_NET_WM_ICON), one per size.
    std::vector<QImage> WindowIcons(const QString& window) const;

    void TypeInto(const QString& window, const QString& text) const override;
    void KeysInto(const QString& window, const QStringList& keys) const override;

    // Ends the window manager, as a player replacing it does: the windows
    // stay, and any size asked for a window is given it as asked.
    void EndWindowManager();

protected:
    QProcessEnvironment Environment() const override;
    std::function<void()> ChildSetup() const override;

private:
    bool StartServerAndWindowManager(QSize screen);
    void SettleTheKeyboard() const;

    QString display_;
    Process server_;
    Process window_manager_;  // declared last, so it ends before its server
};

// The game, started on a desktop.
class Game {
public:
    Game(const WindowSystem& desktop, const Launch& launch);

    // The game's main window, once it is on the screen; empty otherwise.
    QString Window() const;
    QString WaitForWindow(int timeout_ms = 10000) const;

    bool WaitForExit(int timeout_ms);
    bool Running() const;
    // Holds the game still, as a machine too busy to run it does, and lets
    // it go on.
    void Pause() const;
    void Resume() const;
    int ExitCode() const;
    bool Crashed() const;
    QString Stderr() const;

private:
    const WindowSystem& desktop_;
    Process process_;  // ends the game if it still runs
    mutable QString stderr_;
};

// The board as the screen shows it: 65 rows of 30 cells, each 'C' (red), 'X'
// (black), '.' (silver), '?' for a cell that is not one solid colour of
// these, or ' ' for a cell hidden behind `covered`. At a scale of 2 every
// length of the layout, cells included, is twice as long.
struct Board {
    std::vector<std::string> rows;

    int Count(char look) const;
    // The anchor column of the player's car if it stands whole in the bottom
    // rows, or -1.
    int CarColumn() const;
    std::string Dump() const;
};

Board ReadBoard(const QImage& screen, const QRect& client, const std::optional<QRect>& covered = {},
                int scale = 1);
// Where the layout's lengths come to fractions of the screen's pixels, the
// cells are `size` pixels square wherever the window puts them: the board is
// found from the player's car at its start (its top cell in column 15, row
// 61). Every cell that is not inside the window's client area is '?'.
Board ReadBoardFromTheCar(const QImage& screen, const QRect& client, int size);
// Where the board's cells begin on the screen, found that way; none where
// the car does not stand whole at its start.
std::optional<QPoint> FindTheCells(const QImage& screen, const QRect& client, int size);

// Reads the board, as `read` finds it on the screen, until it shows whole
// with the car at its start, then until it shows a change, as a game going
// on does: empty when it does both within 10 s, else what it showed.
std::string WholeBoardGoingOn(const std::function<Board()>& read);

// No obstacle can reach the player's car before its 59th tick, 8.85 s after
// the game starts, so anything done before then cannot be cut short.
constexpr int kSafeFromHitsMs = 8000;

// A game, once its window is on the screen and shows its first board, as a
// player waits for it: a window is mapped before the game has painted it.
class Playing {
public:
    Playing(const WindowSystem& desktop, const Launch& launch, int scale = 1);

    Board Read(const std::optional<QRect>& covered = {}) const;

    // The board as first painted, with the car whole at its start.
    const Board& FirstBoard() const { return first_board_; }

    // Reads the board until `wanted` holds; the last board read.
    Board ReadUntil(const std::function<bool(const Board&)>& wanted, int timeout_ms = 5000) const;

    bool GameOverShown() const { return !desktop_.FindWindows(":/").isEmpty(); }

    // Since just before the game started: no longer than the game has run.
    qint64 Elapsed() const { return clock_.elapsed(); }

    const QString& Window() const { return window_; }
    const QRect& Client() const { return client_; }
    Game& Process() { return game_; }

private:
    static QElapsedTimer Started();

    const WindowSystem& desktop_;
    QElapsedTimer clock_;
    Game game_;
    int scale_;
    QString window_;
    QRect client_;
    Board first_board_;
};

} // namespace e2e
