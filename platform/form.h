#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/event.h"

namespace platform {

class Application;

// The title-bar buttons a window offers beside its close box.
struct BorderIcons {
    bool SystemMenu = true;
    bool Minimize = true;
    bool Maximize = true;
};

// A top-level window with a sizeable frame, placed by the desktop. Closing it
// asks the application to terminate. Controls and timers created with it as
// their parent live inside it.
class Form : public Component {
public:
    explicit Form(Application& application, std::string name = "Form");
    ~Form() override;

    Application& App() const { return application_; }

    void SetCaption(std::string_view caption);
    std::string Caption() const;

    // The client area, in pixels at 96 dots per inch.
    void SetClientSize(int width, int height);
    void SetBorderIcons(platform::BorderIcons icons);
    void SetColor(platform::Color color);
    void SetFont(const platform::Font& font);

    // The window always reaches the screen through an off-screen buffer, a
    // whole frame at a time; the switch records what the window asked for.
    void SetDoubleBuffered(bool on) { double_buffered_ = on; }
    bool DoubleBuffered() const { return double_buffered_; }

    // Runs when Show makes the window visible, before it is on the screen:
    // once, since nothing hides a window again (a window minimised and
    // restored is not shown anew).
    NotifyEvent OnShow;

    // Makes the window visible, running OnShow first; does nothing to a
    // window already visible. The first control that can take the keyboard
    // focus gets it.
    void Show();

private:
    // The layer's controls and timers live inside the window's toolkit widget.
    friend class Label;
    friend class StringGrid;
    friend class IntervalTimer;
    friend class Application;

    struct Impl;
    Application& application_;
    std::unique_ptr<Impl> impl_;
    bool double_buffered_ = false;
};

} // namespace platform
