#include "platform/label.h"

#include <QLabel>
#include <QPointer>

#include <utility>

#include "platform/form.h"
#include "platform/qt/form_impl.h"
#include "platform/qt/qt_support.h"

namespace platform {

struct Label::Impl {
    // The form's window owns it, as Qt parents own their children; the label
    // takes it away early if it goes first.
    QPointer<QLabel> label;
    bool sizing = false;

    // Sizes the label to its caption once the loop next runs, as Qt's own
    // layouts do: measuring text loads the font database, which need not
    // hold up the window's coming on the screen. The label keeps its left
    // edge and grows to the right.
    void SizeToCaption()
    {
        if (std::exchange(sizing, true))
            return;
        QMetaObject::invokeMethod(label, [this] {
            sizing = false;
            label->adjustSize();
        }, Qt::QueuedConnection);
    }
};

Label::Label(Form& parent, std::string name)
    : Component(std::move(name)), impl_(std::make_unique<Impl>())
{
    impl_->label = new QLabel(parent.impl_->window);
    impl_->label->setObjectName(qt::ToQString(Name()));
    impl_->label->setTextFormat(Qt::PlainText);
    impl_->label->setFocusPolicy(Qt::NoFocus);
}

Label::~Label() { delete impl_->label; }

void Label::SetBounds(int left, int top, int width, int height)
{
    impl_->label->setGeometry(left, top, width, height);
}

void Label::SetFont(const platform::Font& font)
{
    impl_->label->setFont(qt::ToQFont(font));
    impl_->SizeToCaption();
}

void Label::SetCaption(std::string_view caption)
{
    caption_ = caption;
    impl_->label->setText(qt::ToQString(caption));
    impl_->SizeToCaption();
}

} // namespace platform
