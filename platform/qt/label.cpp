#include "platform/label.h"

#include <QLabel>

#include "platform/form.h"
#include "platform/qt/form_impl.h"
#include "platform/qt/qt_support.h"

namespace platform {

struct Label::Impl {
    QLabel* label;  // owned; a child of the form's window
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
    impl_->label->adjustSize();
}

void Label::SetCaption(std::string_view caption)
{
    caption_ = caption;
    impl_->label->setText(qt::ToQString(caption));
    impl_->label->adjustSize();  // keeps its left edge and grows to the right
}

} // namespace platform
