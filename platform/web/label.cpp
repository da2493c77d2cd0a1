#include "platform/label.h"

#include "platform/form.h"
#include "platform/web/form_impl.h"
#include "platform/web/page.h"

namespace platform {

// An element of the page, placed at its left and top; the page sizes it to
// its text, growing to the right.
struct Label::Impl {
    int element = 0;
};

Label::Label(Form& parent, std::string name) : Component(std::move(name)), impl_(std::make_unique<Impl>())
{
    impl_->element = tela_page_label(parent.impl_->element);
    tela_page_set_name(impl_->element, Name().c_str());
}

Label::~Label() { tela_page_forget(impl_->element); }

void Label::SetBounds(int left, int top, int /*width*/, int /*height*/)
{
    tela_page_set_place(impl_->element, left, top);
}

void Label::SetFont(const platform::Font& font)
{
    tela_page_set_font(impl_->element, font.Name.c_str(), font.Height, font.Bold);
}

void Label::SetCaption(std::string_view caption)
{
    caption_ = caption;
    tela_page_set_text(impl_->element, caption_.c_str());
}

} // namespace platform
