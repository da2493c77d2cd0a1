#pragma once

// Wayland desktops of the tests' own, each a compositor on a screen drawn in
// memory, run as an ordinary user (nobody, when the tests run as root) in a
// runtime directory of the desktop's own, removed with it:
// - sway on its headless backend, with a keyboard of its own, and the tools
//   a player's hands and eyes stand for: wtype types, grim takes
//   screenshots, swaymsg focuses and closes windows as sway's key bindings
//   do;
// - cage, a kiosk compositor, which shows one program's window over the
//   whole screen, whatever size the window asks for; grim takes
//   screenshots;
// - weston, the reference compositor, on its headless backend: it draws no
//   title bars for its windows, and takes screenshots of its own;
// - KDE's compositor, KWin, on its virtual screen, asked through its
//   scripting what it offers for a window and told to maximise and close it,
//   as its title bar and keystrokes do.

#include <QJsonObject>
#include <QSize>
#include <QTemporaryDir>

#include <sys/types.h>

#include "tests/e2e/desktop.h"

namespace e2e {

class WaylandCompositor : public WindowSystem {
public:
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;

protected:
    WaylandCompositor();

    QProcessEnvironment Environment() const override;
    std::function<void()> ChildSetup() const override;
    // What the compositor's own start needs in the environment, beyond the
    // runtime directory.
    virtual void AddEnvironment(QProcessEnvironment& /*environment*/) const {}
    // What a file the compositor wrote in the runtime directory says.
    std::string Said(const QString& file) const;
    // The socket a compositor of wlroots (sway, cage) made in the runtime
    // directory; empty when none is there.
    QString WlrootsSocket() const;
    // A screenshot of a compositor of wlroots, by grim.
    QImage WlrootsScreenshot() const;

    uid_t user_;
    gid_t group_;
    QTemporaryDir runtime_;  // the user's XDG_RUNTIME_DIR; goes after everything run in it
    QString socket_;         // WAYLAND_DISPLAY, once the compositor has made it
};

class WaylandDesktop final : public WaylandCompositor {
public:
    WaylandDesktop();

    QImage Screenshot() const override { return WlrootsScreenshot(); }
    // Windows are sway's containers, named by their id.
    QStringList FindWindows(const QString& name, bool only_visible = true) const override;
    QRect ClientRect(const QString& window) const override;
    void TypeInto(const QString& window, const QString& text) const override;
    void KeysInto(const QString& window, const QStringList& keys) const override;

    // Asks the window to close, as sway's "kill" binding does.
    void Close(const QString& window) const;
    // Whether sway floats the window at a size of its own, as it does a
    // window whose least and greatest sizes are the same, or tiles it.
    bool Floating(const QString& window) const;
    // Puts the window in sway's tiles, at the size of its tile.
    void Tile(const QString& window) const;

protected:
    void AddEnvironment(QProcessEnvironment& environment) const override;

private:
    // The window's container in sway's tree of windows; empty when none.
    QJsonObject Container(const QString& window) const;
    QList<QJsonObject> Windows() const;
    void Swaymsg(const QStringList& arguments) const;

    QString ipc_socket_;  // SWAYSOCK
    Process compositor_;
    Process keyboard_;  // declared last, so it ends before the compositor
};

// A desktop the tests only look at, whole: it names no windows (cage,
// weston), and nothing is typed on it.
class ScreenOnly : public WaylandCompositor {
public:
    QStringList FindWindows(const QString& name, bool only_visible = true) const override;
    QRect ClientRect(const QString& window) const override;
    void TypeInto(const QString& window, const QString& text) const override;
    void KeysInto(const QString& window, const QStringList& keys) const override;
};

class KioskDesktop final : public ScreenOnly {
public:
    // cage, with `program` its one program, started with it.
    explicit KioskDesktop(const Launch& program);

    QImage Screenshot() const override { return WlrootsScreenshot(); }

    QProcess& Program() { return *compositor_; }

protected:
    void AddEnvironment(QProcessEnvironment& environment) const override;

private:
    Process compositor_;
};

class WestonDesktop final : public ScreenOnly {
public:
    WestonDesktop();

    QImage Screenshot() const override;

private:
    Process compositor_;
};

class KWinDesktop final : public WaylandCompositor {
public:
    KWinDesktop();

    // KWin hands out its screen only over D-Bus with a file descriptor: the
    // tests on it go by what KWin says of its windows, not by the screen.
    QImage Screenshot() const override { return {}; }
    // Windows are KWin's, named by their internal id.
    QStringList FindWindows(const QString& name, bool only_visible = true) const override;
    QRect ClientRect(const QString& window) const override;
    void TypeInto(const QString& window, const QString& text) const override;
    void KeysInto(const QString& window, const QStringList& keys) const override;

    // What KWin lets the player do with a window, as its title bar, its
    // menu and its keystrokes offer it, and the sizes the window declares.
    struct Offers {
        bool maximise = false;
        bool resize = false;
        bool minimise = false;
        bool close = false;
        QSize least;
        QSize greatest;
    };
    Offers WhatItOffers(const QString& window) const;
    // As the title bar's maximise button, or a double click on it, asks.
    void Maximise(const QString& window) const;
    // As the title bar's close button asks.
    void Close(const QString& window) const;

protected:
    void AddEnvironment(QProcessEnvironment& environment) const override;

private:
    // Runs a script in KWin, with `window` bound to the window named (or
    // null), and returns the lines it printed.
    QStringList Script(const QString& body, const QString& window = {}) const;
    QList<QJsonObject> Windows() const;

    QString bus_address_;  // DBUS_SESSION_BUS_ADDRESS
    Process bus_;
    Process compositor_;  // declared last, so it ends before its bus
};

} // namespace e2e
