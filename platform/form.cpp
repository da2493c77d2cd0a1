// The window's rules, the same whatever the toolkit that shows it.

#include "platform/form.h"

#include <algorithm>

#include "platform/application.h"
#include "platform/detail/dispatch.h"
#include "platform/detail/port.h"

namespace platform {

namespace detail {

FormPart::FormPart(Form& form) : form_(&form) { form.parts_.push_back(this); }

FormPart::~FormPart()
{
    if (form_ != nullptr)
        std::erase(form_->parts_, this);
}

} // namespace detail

Form::Form(Application& application, std::string name)
    : Component(std::move(name)), application_(application), window_(detail::ToolkitOf(application).MakeWindow(*this))
{
    application_.FormCreated(*this);
}

Form::~Form()
{
    // The parts let go of the toolkit first, while the window they live in
    // is still there.
    for (detail::FormPart* part : std::exchange(parts_, {})) {
        part->form_ = nullptr;
        part->FormGone();
    }
    window_.reset();
    application_.FormDestroyed(*this);
}

void Form::SetCaption(std::string_view caption)
{
    caption_ = caption;
    window_->SetCaption(caption);
}

void Form::SetClientSize(int width, int height) { window_->SetClientSize(width, height); }
void Form::SetBorderIcons(platform::BorderIcons icons) { window_->SetBorderIcons(icons); }
void Form::SetColor(platform::Color color) { window_->SetColor(color); }
void Form::SetFont(const platform::Font& font) { window_->SetFont(font); }

void Form::Show()
{
    if (!std::exchange(shown_, true))
        detail::Dispatch(application_, OnShow, this);
    window_->Show();
}

} // namespace platform
