#include "platform/form.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QWidget>

#include "platform/application.h"
#include "platform/form_impl.h"
#include "platform/qt_support.h"

namespace platform {

class FormWindow final : public QWidget {
public:
    explicit FormWindow(Form& form) : form_(form)
    {
        setObjectName(qt::ToQString(form.Name()));
        setAutoFillBackground(true);

        // The window looks the same whether it is active or not, so that
        // losing the focus (to the "Game Over" box, say) repaints nothing.
        QPalette same_when_inactive = palette();
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto color_role = static_cast<QPalette::ColorRole>(role);
            same_when_inactive.setBrush(QPalette::Inactive, color_role,
                                        same_when_inactive.brush(QPalette::Active, color_role));
        }
        setPalette(same_when_inactive);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // Spontaneous show events come from the desktop (restore from
        // minimised); only the program's own showing counts as OnShow.
        if (!event->spontaneous()) {
            qt::Dispatch(form_.OnShow, &form_);
            FocusFirstControl();
        }
        QWidget::showEvent(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        form_.App().Terminate();
    }

private:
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

void Form::SetColor(platform::Color color)
{
    QPalette palette = impl_->window->palette();
    palette.setColor(QPalette::Window, qt::ToQColor(color));
    impl_->window->setPalette(palette);
}

void Form::SetFont(const platform::Font& font) { impl_->window->setFont(qt::ToQFont(font)); }

void Form::Show() { impl_->window->show(); }

} // namespace platform
