#include "platform/form.h"

#include <string>

#include "platform/application.h"
#include "platform/detail/dispatch.h"
#include "platform/web/form_impl.h"
#include "platform/web/page.h"

namespace platform {

// A window on the page is the game's area: its client area, centred in the
// page; the browser's tab and window stand for its frame, the tab's title
// for its caption. The page never closes it: the game ends by its own rules.
Form::Form(Application& application, std::string name)
    : Component(std::move(name)), application_(application), impl_(std::make_unique<Impl>())
{
    impl_->element = tela_page_form();
    tela_page_set_name(impl_->element, Name().c_str());
    application_.FormCreated(*this);
}

Form::~Form()
{
    application_.FormDestroyed(*this);
    tela_page_forget(impl_->element);
}

void Form::SetCaption(std::string_view caption)
{
    impl_->caption = caption;
    tela_page_set_title(impl_->caption.c_str());
}

std::string Form::Caption() const { return impl_->caption; }

void Form::SetClientSize(int width, int height) { tela_page_set_size(impl_->element, width, height); }

// The browser's window has its own buttons.
void Form::SetBorderIcons(platform::BorderIcons /*icons*/) {}

void Form::SetColor(platform::Color color) { tela_page_set_colour(impl_->element, web::Css(color).c_str()); }

void Form::SetFont(const platform::Font& font)
{
    tela_page_set_font(impl_->element, font.Name.c_str(), font.Height, font.Bold);
}

void Form::Show()
{
    if (impl_->shown)
        return;
    impl_->shown = true;
    detail::Dispatch(application_, OnShow, this);
    tela_page_show_form(impl_->element);
}

} // namespace platform
