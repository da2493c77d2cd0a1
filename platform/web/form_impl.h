#pragma once

// The page's side of a Form, shared by the layer's controls that live in it.

#include <string>

#include "platform/component.h"
#include "platform/form.h"

namespace platform {

struct Form::Impl {
    int element = 0;  // the game area's box on the page
    std::string caption;  // the page's title while it is the main window's
    bool shown = false;
};

namespace web {

// A colour as CSS names it: the system's own colours by their CSS names, so
// that the page follows the system's light or dark colours as it changes.
inline std::string Css(const Color& color)
{
    switch (color.role) {
    case Color::Role::ButtonFace:
        return "ButtonFace";
    case Color::Role::WindowText:
        return "ButtonText";
    case Color::Role::Fixed:
        break;
    }
    return "rgb(" + std::to_string(color.red) + ", " + std::to_string(color.green) + ", " +
           std::to_string(color.blue) + ")";
}

} // namespace web

} // namespace platform
