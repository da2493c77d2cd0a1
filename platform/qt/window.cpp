// A form's window as a Qt widget: its frame and buttons, the desktop's
// colours, the keyboard focus, and its close box.

#include <QCloseEvent>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cmath>

#include "platform/qt/qt_support.h"
#include "platform/qt/toolkit.h"

namespace platform::qt {

namespace {

// On X11, where the window system shows a window's background itself before
// the program paints (a window just mapped, a part uncovered by a resize),
// that background is the window's face rather than the black or the
// leftovers of none. Elsewhere the window system has its own way.
void ShowFaceBeforePainting(QWidget& window, QColor face)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;  // not X11 (other platforms may answer for X11 all the same)
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return;
    // A true-colour pixel; the bits beyond the screen's depth are dropped.
    const std::uint32_t pixel = face.rgb();
    xcb_change_window_attributes(x11->connection(), static_cast<xcb_window_t>(window.winId()), XCB_CW_BACK_PIXEL,
                                 &pixel);
}

class FormWidget final : public QWidget {
public:
    explicit FormWidget(std::function<void()> on_close) : on_close_(std::move(on_close))
    {
        setAutoFillBackground(true);
        FollowTheTheme();
    }

    void SetColor(Color color)
    {
        color_ = color;
        FollowTheTheme();
    }

    // The window about to be shown for the first time.
    void PrepareToShow()
    {
        native_ = true;
        ShowFaceBeforePainting(*this, ToQColor(color_));
    }

    void FocusFirstControl()
    {
        if (focusWidget() != nullptr)
            return;
        for (QWidget* next = nextInFocusChain(); next != this; next = next->nextInFocusChain()) {
            if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisibleTo(this)) {
                next->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        on_close_();
    }

    // The toolkit passes the desktop's colour changes on to every window.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ApplicationPaletteChange)
            FollowTheTheme();
        return QWidget::event(event);
    }

private:
    // Takes the desktop's colours as they are now, light or dark: the window's
    // own colour where it names a desktop colour, and text in the desktop's
    // text colour, which the labels inside take from the window. The window
    // looks the same whether it is active or not, so that losing the focus
    // (to the "Game Over" box, say) repaints nothing.
    void FollowTheTheme()
    {
        QPalette palette = QGuiApplication::palette();
        palette.setColor(QPalette::Window, ToQColor(color_));
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto color_role = static_cast<QPalette::ColorRole>(role);
            palette.setBrush(QPalette::Inactive, color_role, palette.brush(QPalette::Active, color_role));
        }
        setPalette(palette);
        if (native_)
            ShowFaceBeforePainting(*this, ToQColor(color_));
    }

    std::function<void()> on_close_;
    Color color_ = clBtnFace;
    bool native_ = false;  // the window system has a window for it
};

class Window final : public port::Window {
public:
    Window(Form& form, Application& application)
        : port::Window(form), application_(application), widget_([this] { CloseRequested(); })
    {
        widget_.setObjectName(ToQString(form.Name()));
    }

    QWidget& Widget() { return widget_; }

    void SetCaption(std::string_view caption) override { widget_.setWindowTitle(ToQString(caption)); }

    // In Qt's pixels, which Qt scales by the screen's density: as many as
    // cover the client area there.
    void ClientSizeChanged() override
    {
        const double density = widget_.devicePixelRatioF();
        const Rect area = ClientAreaAt(density);
        widget_.resize(static_cast<int>(std::ceil(area.Right / density - 0.01)),
                       static_cast<int>(std::ceil(area.Bottom / density - 0.01)));
    }

    void SetBorderIcons(BorderIcons icons) override
    {
        Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (icons.SystemMenu)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (icons.Minimize)
            flags |= Qt::WindowMinimizeButtonHint;
        if (icons.Maximize)
            flags |= Qt::WindowMaximizeButtonHint;
        // Qt takes a window off the screen to change its flags; it goes back.
        const bool visible = widget_.isVisible();
        widget_.setWindowFlags(flags);
        if (visible)
            widget_.show();
    }

    void SetColor(Color color) override { widget_.SetColor(color); }

    void SetFont(const Font& font) override { widget_.setFont(ToQFont(font)); }

    void Show() override
    {
        if (widget_.isVisible())
            return;
        widget_.PrepareToShow();
        widget_.show();
        widget_.FocusFirstControl();
    }

    std::unique_ptr<port::Label> MakeLabel(platform::Label& label) override { return qt::MakeLabel(label, &widget_); }

    std::unique_ptr<port::Grid> MakeGrid(platform::StringGrid& grid) override
    {
        return qt::MakeGrid(grid, application_, &widget_);
    }

private:
    Application& application_;
    FormWidget widget_;
};

} // namespace

QWidget* WidgetOf(port::Window& window) { return &static_cast<Window&>(window).Widget(); }

std::unique_ptr<port::Window> Toolkit::MakeWindow(Form& form) { return std::make_unique<Window>(form, App()); }

} // namespace platform::qt
