// The label's rules, the same whatever the toolkit that shows it.

#include "platform/label.h"

#include "platform/detail/port.h"

namespace platform {

namespace {

// What a label does once its window has gone: nothing.
class GoneLabel final : public port::Label {
public:
    void SetPlace(int, int) override {}
    void SetFont(const Font&) override {}
    void SetCaption(std::string_view) override {}
};

} // namespace

Label::Label(Form& parent, std::string name)
    : Component(std::move(name)), FormPart(parent), port_(parent.window_->MakeLabel(*this))
{
}

Label::~Label() = default;

void Label::FormGone() { port_ = std::make_unique<GoneLabel>(); }

void Label::DensityChanged() { port_->DensityChanged(); }

void Label::SetBounds(int left, int top, int /*width*/, int /*height*/) { port_->SetPlace(left, top); }

void Label::SetFont(const platform::Font& font) { port_->SetFont(font); }

void Label::SetCaption(std::string_view caption)
{
    caption_ = caption;
    port_->SetCaption(caption_);
}

} // namespace platform
