// A form's window as a Qt widget, with its labels: its frame and buttons,
// its face, and what it reports (a close, a new screen's density).
//
// A window without a maximise button is held at its size: the one sign of
// it every desktop honours. Motif's hints say it too, and icewm, xfwm4 and
// mutter on X11 honour them; openbox and fluxbox offer maximise all the
// same, fluxbox reads a window's size hints only as it maps it, and Wayland
// has no such hint at all. Resizing showed no more than the window's face.

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMetaObject>
#include <QWidget>

#include <xcb/xcb.h>

#include <utility>

#include "platform/qt/title_bar.h"
#include "platform/qt/toolkit.h"

namespace platform::qt {

namespace {

class FormWidget final : public QWidget {
public:
    explicit FormWidget(port::Window& window) : window_(window)
    {
        setAutoFillBackground(true);
        if (OwnTitleBars()) {
            new TitleBar(this);
            client_ = new QWidget(this);
            client_->move(0, TitleBar::kHeight);
        }
    }

    // Where the window's controls go: below the title bar, where the
    // program draws its own.
    QWidget& Client() { return client_ != nullptr ? *client_ : *this; }

    // The window's face; on X11 also what the window system shows before the
    // program paints (a window just mapped, a part uncovered by a resize),
    // rather than black. Text takes the desktop's text colour, as the labels
    // inside do. The window looks the same whether it is active or not, so
    // that losing the focus (to the "Game Over" box, say) repaints nothing.
    void SetFace(QColor face)
    {
        face_ = face;
        QPalette palette = QGuiApplication::palette();
        palette.setColor(QPalette::Window, face);
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto color_role = static_cast<QPalette::ColorRole>(role);
            palette.setBrush(QPalette::Inactive, color_role, palette.brush(QPalette::Active, color_role));
        }
        setPalette(palette);
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (testAttribute(Qt::WA_WState_Created) && QGuiApplication::platformName() == QLatin1String("xcb") &&
            x11 != nullptr && x11->connection() != nullptr) {
            const std::uint32_t pixel = face.rgb();  // the bits beyond the screen's depth are dropped
            xcb_change_window_attributes(x11->connection(), static_cast<xcb_window_t>(winId()), XCB_CW_BACK_PIXEL,
                                         &pixel);
        }
    }

    void Show()
    {
        if (isVisible())
            return;
        create();
        SetFace(face_);
        show();
    }

    // The client area, in Qt's pixels; held at it where maximise is not to
    // be had.
    void SetArea(QSize area)
    {
        if (client_ != nullptr) {
            client_->resize(area);
            area.rheight() += TitleBar::kHeight;
        }
        if (held_)
            setFixedSize(area);
        else
            resize(area);
    }

    void SetMaximisable(bool maximisable)
    {
        held_ = !maximisable;
        if (held_) {
            setFixedSize(size());
        } else {
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        port::report::CloseAsked(window_);
    }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ScreenChangeInternal)
            port::report::DensityChanged(window_);
        return QWidget::event(event);
    }

private:
    port::Window& window_;
    QWidget* client_ = nullptr;  // a child, where the window has a title bar of the program's
    QColor face_;
    bool held_ = false;  // at its size, as a window that cannot be maximised
};

class Label final : public port::Label {
public:
    Label(const platform::Label& label, QWidget* window) : widget_(new QLabel(window))
    {
        widget_->setObjectName(ToQString(label.Name()));
        widget_->setTextFormat(Qt::PlainText);
        widget_->setFocusPolicy(Qt::NoFocus);
    }

    void SetPlace(int left, int top) override { widget_->move(left, top); }

    void SetFont(const Font& font) override
    {
        widget_->setFont(ToQFont(font));
        SizeToCaption();
    }

    void SetCaption(std::string_view caption) override
    {
        widget_->setText(ToQString(caption));
        SizeToCaption();
    }

private:
    // Sizes the label to its caption once the loop next runs, as Qt's own
    // layouts do: measuring text loads the font database, which need not
    // hold up the window's coming on the screen.
    void SizeToCaption()
    {
        if (std::exchange(sizing_, true))
            return;
        QMetaObject::invokeMethod(widget_.get(), [this] {
            sizing_ = false;
            widget_->adjustSize();
        }, Qt::QueuedConnection);
    }

    // Its window holds it as a child, and the label goes before the window.
    std::unique_ptr<QLabel> widget_;
    bool sizing_ = false;
};

class Window final : public port::Window {
public:
    explicit Window(Form& form) : port::Window(form), widget_(*this) { widget_.setObjectName(ToQString(form.Name())); }

    QWidget& Widget() { return widget_; }

    double Density() const override { return widget_.devicePixelRatioF(); }

    void SetCaption(std::string_view caption) override { widget_.setWindowTitle(ToQString(caption)); }

    void SetClientArea(int width, int height) override
    {
        widget_.SetArea({port::LayoutLength(width, Density()), port::LayoutLength(height, Density())});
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
        widget_.SetMaximisable(icons.Maximize);
        if (visible)
            widget_.show();
    }

    void SetFace(std::uint32_t colour) override { widget_.SetFace(QColor::fromRgb(colour)); }

    void Show() override { widget_.Show(); }

    std::unique_ptr<port::Label> MakeLabel(platform::Label& label) override
    {
        return std::make_unique<Label>(label, &widget_.Client());
    }

    std::unique_ptr<port::Grid> MakeGrid(platform::StringGrid& grid) override
    {
        return qt::MakeGrid(grid, &widget_.Client());
    }

private:
    FormWidget widget_;
};

} // namespace

QWidget* WidgetOf(port::Window& window) { return &static_cast<Window&>(window).Widget(); }

std::unique_ptr<port::Window> Toolkit::MakeWindow(Form& form) { return std::make_unique<Window>(form); }

} // namespace platform::qt
