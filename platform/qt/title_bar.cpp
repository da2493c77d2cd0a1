#include "platform/qt/title_bar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <wayland-client.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace platform::qt {

namespace {

bool own_title_bars = false;

// Whether the compositor offers to draw the title bars of windows (the
// xdg-decoration protocol), which Qt asks for where it is offered: asked on
// a connection of its own, for a moment. None where it cannot be asked (Qt
// took the one socket it was handed).
std::optional<bool> CompositorDrawsTitleBars()
{
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr)
        return std::nullopt;
    bool offered = false;
    static const wl_registry_listener listener = {
        [](void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
            if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0)
                *static_cast<bool*>(data) = true;
        },
        [](void*, wl_registry*, std::uint32_t) {},
    };
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &offered);
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered;
}

// The buttons' glyphs, in a square of the bar's height.
constexpr int kButton = 24;
constexpr int kGap = 4;

} // namespace

bool OwnTitleBars() { return own_title_bars; }

void DecideOnTitleBars()
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    const std::optional<bool> compositor_draws = CompositorDrawsTitleBars();
    if (!compositor_draws)
        return;  // Qt's own, rather than none
    // Qt's own never (Qt reads this as it makes its first window); a
    // compositor that offers to draw title bars and then leaves them to the
    // program (a kiosk such as cage) wants none.
    qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
    own_title_bars = !*compositor_draws;
}

TitleBar::TitleBar(QWidget* window) : QWidget(window)
{
    setObjectName("title bar");
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, window->width(), kHeight);
    window->installEventFilter(this);
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            resize(parentWidget()->width(), kHeight);
        else if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::ActivationChange)
            update();
    }
    return QWidget::eventFilter(watched, event);
}

QRect TitleBar::Place(Button button) const
{
    const int top = (kHeight - kButton) / 2;
    const int close_left = width() - kGap - kButton;
    return button == Button::Close ? QRect(close_left, top, kButton, kButton)
                                   : QRect(close_left - kGap - kButton, top, kButton, kButton);
}

bool TitleBar::Offers(Button button) const
{
    const Qt::WindowFlags flags = window()->windowFlags();
    return button == Button::Close ? (flags & Qt::WindowCloseButtonHint) != 0
                                   : (flags & Qt::WindowMinimizeButtonHint) != 0;
}

TitleBar::Button TitleBar::At(QPoint point) const
{
    for (const Button button : {Button::Minimise, Button::Close}) {
        if (Offers(button) && Place(button).contains(point))
            return button;
    }
    return Button::None;
}

void TitleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    const bool active = window()->isActiveWindow();
    painter.fillRect(rect(), colours.color(QPalette::Window).darker(110));
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawLine(0, height() - 1, width(), height() - 1);

    const QColor ink = active ? colours.color(QPalette::WindowText) : colours.color(QPalette::Mid);
    QFont caption = font();
    caption.setBold(true);
    painter.setFont(caption);
    painter.setPen(ink);
    // The caption centred, clear of the buttons on the right and of as much
    // room on the left.
    const int buttons = 2 * (kGap + kButton);
    const QRect room = rect().adjusted(buttons, 0, -buttons, 0);
    painter.drawText(room, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, room.width()));

    painter.setPen(QPen(ink, 2));
    if (Offers(Button::Minimise)) {
        const QRect minimise = Place(Button::Minimise).adjusted(7, 7, -7, -7);
        painter.drawLine(minimise.bottomLeft(), minimise.bottomRight());
    }
    if (Offers(Button::Close)) {
        const QRect close = Place(Button::Close).adjusted(7, 7, -7, -7);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawLine(close.topLeft(), close.bottomRight());
        painter.drawLine(close.bottomLeft(), close.topRight());
    }
}

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = At(event->position().toPoint());
    if (pressed_ == Button::None && window()->windowHandle() != nullptr)
        window()->windowHandle()->startSystemMove();
}

void TitleBar::mouseReleaseEvent(QMouseEvent* event)
{
    const Button released = event->button() == Qt::LeftButton ? At(event->position().toPoint()) : Button::None;
    const Button pressed = std::exchange(pressed_, Button::None);
    if (released != pressed)
        return;
    if (released == Button::Close)
        window()->close();
    else if (released == Button::Minimise)
        window()->showMinimized();
}

} // namespace platform::qt
