#pragma once

// A title bar of the program's own, for Wayland desktops whose compositor
// draws none (GNOME's mutter, weston). There Qt 6.4 would draw its own, and
// offer a maximise button in it whatever the window: this one offers what
// the window does (minimise and close, or close alone, as its flags say)
// beside its caption, and moves the window when dragged. Where the compositor draws title bars (KWin, sway),
// and on X11, the window manager's stand; a kiosk (cage), which offers to
// draw them and then draws none, shows its one window without.

#include <QWidget>

namespace platform::qt {

// Whether windows get a title bar of the program's: decided once, as the
// toolkit starts, before its first window.
bool OwnTitleBars();
void DecideOnTitleBars();

class TitleBar final : public QWidget {
public:
    // At the top of `window`, a top-level widget, as wide as it is.
    explicit TitleBar(QWidget* window);

    static constexpr int kHeight = 30;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Button { None, Minimise, Close };
    // Each button where the window's flags ask for it, in its place.
    bool Offers(Button button) const;
    QRect Place(Button button) const;
    Button At(QPoint point) const;

    Button pressed_ = Button::None;
};

} // namespace platform::qt
