#pragma once

// A Wayland desktop of the tests' own: the sway compositor on its headless
// backend, drawn in memory, with a keyboard of its own, and the tools a
// player's hands and eyes stand for: wtype types, grim takes screenshots,
// swaymsg focuses and closes windows as sway's key bindings do. sway, the
// tools and the game run as an ordinary user (nobody, when the tests run as
// root), in a runtime directory of the desktop's own, removed with it.

#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/types.h>

#include "tests/e2e/desktop.h"

namespace e2e {

class WaylandDesktop final : public WindowSystem {
public:
    WaylandDesktop();

    WaylandDesktop(const WaylandDesktop&) = delete;
    WaylandDesktop& operator=(const WaylandDesktop&) = delete;

    QImage Screenshot() const override;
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
    QProcessEnvironment Environment() const override;
    std::function<void()> ChildSetup() const override;

private:
    // The window's container in sway's tree of windows; empty when none.
    QJsonObject Container(const QString& window) const;
    QList<QJsonObject> Windows() const;
    void Swaymsg(const QStringList& arguments) const;

    uid_t user_;
    gid_t group_;
    QTemporaryDir runtime_;  // the user's XDG_RUNTIME_DIR; goes after everything run in it
    QString socket_;         // WAYLAND_DISPLAY
    QString ipc_socket_;     // SWAYSOCK
    Process compositor_;
    Process keyboard_;  // declared last, so it ends before the compositor
};

} // namespace e2e
