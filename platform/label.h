#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/component.h"

namespace platform {

class Form;

// A caption on a window. It sizes itself to its caption, growing to the
// right from its left edge, by the time the window next paints (Qt measures
// the text once the loop runs); it never takes the keyboard focus.
class Label : public Component {
public:
    Label(Form& parent, std::string name);
    ~Label() override;

    void SetBounds(int left, int top, int width, int height);
    void SetFont(const platform::Font& font);

    void SetCaption(std::string_view caption);
    const std::string& Caption() const { return caption_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string caption_;
};

} // namespace platform
