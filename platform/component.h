#pragma once

#include <string>
#include <utility>

namespace platform {

// Anything the layout names: a window, a control or a timer. Every event
// passes the component that raised it as its Sender.
class Component {
public:
    explicit Component(std::string name) : name_(std::move(name)) {}
    virtual ~Component() = default;

    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

// A colour as the layout names it: a fixed RGB value, or one of the desktop's
// own colours, which the window takes from the current theme. The last four
// are those of a sunken edge, which the layer draws: its outer line in the
// shadow and the highlight, its inner one in the dark shadow and the light.
struct Color {
    enum class Role { Fixed, ButtonFace, WindowText, Shadow, Highlight, DarkShadow, Light };

    int red = 0;
    int green = 0;
    int blue = 0;
    Role role = Role::Fixed;

    friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color clBlack{0, 0, 0};
inline constexpr Color clRed{255, 0, 0};
inline constexpr Color clSilver{192, 192, 192};
inline constexpr Color clWhite{255, 255, 255};
inline constexpr Color clBtnFace{0, 0, 0, Color::Role::ButtonFace};
inline constexpr Color clWindowText{0, 0, 0, Color::Role::WindowText};

// A rectangle in a control's client area; Right and Bottom are exclusive.
struct Rect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

// A font by its face name and character height in pixels at 96 dots per inch.
// Where the face is missing, the desktop's sans-serif face stands in.
struct Font {
    std::string Name;
    int Height = 11;
    bool Bold = false;
};

} // namespace platform
