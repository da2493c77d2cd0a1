// The window's rules, the same whatever the toolkit that shows it.

#include "platform/form.h"

#include <algorithm>
#include <cmath>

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
    ShowFace();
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

void Form::SetClientSize(int width, int height)
{
    client_width_ = width;
    client_height_ = height;
    SizeClientArea();
}

void Form::PartLaidOut()
{
    if (client_width_ > 0 || client_height_ > 0)
        SizeClientArea();
}

void Form::SizeClientArea()
{
    const Rect area = ClientAreaAt(window_->Density());
    window_->SetClientArea(area.Right, area.Bottom);
}

Rect Form::ClientAreaAt(double density) const
{
    const auto scaled = [density](int length) { return static_cast<int>(std::lround(length * density)); };
    Rect area{0, 0, scaled(client_width_), scaled(client_height_)};
    for (const detail::FormPart* part : parts_) {
        const Rect frame = part->FrameAt(density);
        if (frame == Rect{})
            continue;
        // As much as the part is larger than its layout's size, scaled, the
        // window is larger: the layout's margins are kept.
        const Rect laid_out = part->LaidOut();
        const int wider = frame.Right - frame.Left - scaled(laid_out.Right - laid_out.Left);
        const int taller = frame.Bottom - frame.Top - scaled(laid_out.Bottom - laid_out.Top);
        area.Right = std::max(area.Right, scaled(client_width_) + wider);
        area.Bottom = std::max(area.Bottom, scaled(client_height_) + taller);
    }
    return area;
}

void Form::SetBorderIcons(platform::BorderIcons icons) { window_->SetBorderIcons(icons); }

void Form::SetColor(platform::Color color)
{
    color_ = color;
    ShowFace();
}

void Form::ShowFace() { window_->SetFace(detail::Rgb(application_, color_)); }

void Form::SetFont(const platform::Font& font)
{
    font_ = font;
    LayPartsOutAgain();  // the grid's text is drawn in it
}

void Form::LayPartsOutAgain()
{
    for (detail::FormPart* part : parts_)
        part->DensityChanged();
}

void Form::Show()
{
    if (!std::exchange(shown_, true))
        detail::Dispatch(application_, OnShow, this);
    window_->Show();
    FocusFirstPart();
}

void Form::FocusFirstPart()
{
    for (detail::FormPart* part : parts_) {
        if (part->TakesFocus()) {
            part->Focus();
            return;
        }
    }
}

namespace port {

// A hair is forgiven: 472.5 layout pixels' worth at 125 % is 378.4 rather
// than 378 only by the rounding of the screen's pixels.
int LayoutLength(int pixels, double density) { return static_cast<int>(std::ceil(pixels / density - 0.01)); }

Rect LayoutCover(const Rect& pixels, double density)
{
    return {static_cast<int>(std::floor(pixels.Left / density + 0.01)),
            static_cast<int>(std::floor(pixels.Top / density + 0.01)), LayoutLength(pixels.Right, density),
            LayoutLength(pixels.Bottom, density)};
}

void report::CloseAsked(Window& window) { window.TheForm().App().Terminate(); }

void report::Activated(Window& window) { window.TheForm().FocusFirstPart(); }

// A change of density, the same on every toolkit: each part takes its
// place and size at the new density (the board its whole cells, its text
// drawn anew, presented again whole), then the window its client area,
// which holds them.
void report::DensityChanged(Window& window)
{
    Form& form = window.TheForm();
    form.LayPartsOutAgain();
    form.SizeClientArea();
}

} // namespace port

} // namespace platform
