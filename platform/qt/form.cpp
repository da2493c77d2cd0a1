#include "platform/form.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QWidget>

#include "platform/application.h"
#include "platform/detail/dispatch.h"
#include "platform/qt/form_impl.h"
#include "platform/qt/qt_support.h"

namespace platform {

class FormWindow final : public QWidget {
public:
    explicit FormWindow(Form& form) : form_(form)
    {
        setObjectName(qt::ToQString(form.Name()));
        setAutoFillBackground(true);
        FollowTheTheme();
    }

    void SetColor(Color color)
    {
        color_ = color;
        FollowTheTheme();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // Spontaneous show events come from the desktop (restore from
        // minimised); only the program's own showing counts as OnShow.
        if (!event->spontaneous()) {
            detail::Dispatch(form_.App(), form_.OnShow, &form_);
            FocusFirstControl();
        }
        QWidget::showEvent(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        form_.App().Terminate();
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
        palette.setColor(QPalette::Window, qt::ToQColor(color_));
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto color_role = static_cast<QPalette::ColorRole>(role);
            palette.setBrush(QPalette::Inactive, color_role, palette.brush(QPalette::Active, color_role));
        }
        setPalette(palette);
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

    Form& form_;
    Color color_ = clBtnFace;
};

Form::Form(Application& application, std::string name)
    : Component(std::move(name)), application_(application), impl_(std::make_unique<Impl>())
{
    impl_->window = new FormWindow(*this);
    application_.FormCreated(*this);
}

Form::~Form()
{
    application_.FormDestroyed(*this);
    delete impl_->window;
}

void Form::SetCaption(std::string_view caption)
{
    impl_->window->setWindowTitle(qt::ToQString(caption));
}

std::string Form::Caption() const { return impl_->window->windowTitle().toStdString(); }

void Form::SetClientSize(int width, int height) { impl_->window->resize(width, height); }

void Form::SetBorderIcons(platform::BorderIcons icons)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons.SystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons.Minimize)
        flags |= Qt::WindowMinimizeButtonHint;
    if (icons.Maximize)
        flags |= Qt::WindowMaximizeButtonHint;
    impl_->window->setWindowFlags(flags);
}

void Form::SetColor(platform::Color color) { static_cast<FormWindow*>(impl_->window)->SetColor(color); }

void Form::SetFont(const platform::Font& font) { impl_->window->setFont(qt::ToQFont(font)); }

void Form::Show() { impl_->window->show(); }

} // namespace platform
