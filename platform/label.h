#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/form.h"

namespace platform {

namespace port {
class Label;
} // namespace port

// A caption on a window. It sizes itself to its caption, growing to the
// right from its left edge, by the time the window next paints; it never
// takes the keyboard focus.
class Label : public Component, private detail::FormPart {
public:
    Label(Form& parent, std::string name);
    ~Label() override;

    // Only the place counts: the label takes the size of its caption.
    void SetBounds(int left, int top, int width, int height);
    void SetFont(const platform::Font& font);

    void SetCaption(std::string_view caption);
    const std::string& Caption() const { return caption_; }

private:
    void FormGone() override;
    void DensityChanged() override;

    std::unique_ptr<port::Label> port_;
    std::string caption_;
};

} // namespace platform
