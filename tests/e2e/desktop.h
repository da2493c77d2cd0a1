#pragma once

// A desktop of the tests' own: an X server (Xvfb) with a window manager
// (openbox), the game started on it as a player would start it, and the tools
// a player's hands and eyes stand for: xdotool types and clicks, ImageMagick
// takes screenshots. Every process is started here and ended here, by its
// process id, also when a check fails; should the test process itself die,
// the kernel ends them with it.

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

// Ends a process that still runs (SIGTERM, then SIGKILL) before it is freed.
struct EndProcess {
    void operator()(QProcess* process) const;
};
// A process started by the tests, which ends it however the test ends.
using Process = std::unique_ptr<QProcess, EndProcess>;

class Desktop {
public:
    explicit Desktop(QSize screen = {1024, 768});  // 24-bit colour, with openbox running

    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    const QString& Display() const { return display_; }

    // Runs a tool on this display and returns what it printed; empty when it
    // failed.
    QString Run(const QString& program, const QStringList& arguments, int timeout_ms = 10000) const;

    QImage Screenshot() const;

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

    // Starts a program on this display; it ends with the returned process.
    Process Start(const QString& program, const QStringList& arguments) const;

    // Windows whose name is exactly `name`: the visible ones, or all mapped
    // and unmapped (a minimised window is unmapped).
    QStringList FindWindows(const QString& name, bool only_visible = true) const;
    // The window's client area on the screen.
    QRect ClientRect(const QString& window) const;
    // The window's client area with its frame.
    QRect FrameRect(const QString& window) const;
    // The pictures the window offers the window manager and taskbar as its
    // icon (_NET_WM_ICON), one per size.
    std::vector<QImage> WindowIcons(const QString& window) const;

    // Gives the window the keyboard focus, then types with the real keyboard.
    void TypeInto(const QString& window, const QString& text) const;
    void KeysInto(const QString& window, const QStringList& keys) const;

private:
    bool StartServerAndWindowManager(QSize screen);
    void SettleTheKeyboard() const;

    QString display_;
    Process server_;
    Process window_manager_;  // declared last, so it ends before its server
};

// How a game is started: the program, and what differs from the player's
// usual environment.
struct Launch {
    QString program;
    QStringList arguments{};
    QStringList environment{};  // "NAME=value"
    bool with_display = true;
};

// The game, started on a desktop.
class Game {
public:
    Game(const Desktop& desktop, const Launch& launch);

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
    const Desktop& desktop_;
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

} // namespace e2e
