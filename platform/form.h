#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/event.h"

namespace platform {

class Application;
class Form;

namespace port {
class Window;
namespace report {
void CloseAsked(Window& window);
void DensityChanged(Window& window);
void Activated(Window& window);
void ThemeChanged(Application& application);
} // namespace report
} // namespace port

// The title-bar buttons a window offers beside its close box.
struct BorderIcons {
    bool SystemMenu = true;
    bool Minimize = true;
    bool Maximize = true;
};

namespace detail {

// A part of a window: a control or a timer made with the window as its
// parent. The window may go first; its parts then stay as objects that can
// still be read, written and destroyed, but reach the screen no more: a
// control shows nothing and a timer ticks no more.
class FormPart {
public:
    FormPart(const FormPart&) = delete;
    FormPart& operator=(const FormPart&) = delete;

protected:
    explicit FormPart(Form& form);
    ~FormPart();

    // The window the part was made in; null once it has gone.
    Form* Owner() const { return form_; }

private:
    friend class platform::Form;
    // The window is going: the part lets go of what the toolkit holds for it.
    virtual void FormGone() = 0;
    // Where the layout puts the part (pixels at 96 dots per inch), and where
    // it is at a density, in the screen's pixels: a part that needs more
    // room there than the layout's, scaled, pushes the window's client area
    // out by as much. A part that keeps to its layout says nothing.
    virtual Rect LaidOut() const { return {}; }
    virtual Rect FrameAt(double /*density*/) const { return {}; }
    // The window's density has changed: the part takes its place and size
    // there.
    virtual void DensityChanged() {}
    // Whether the part takes the keyboard focus, and takes it.
    virtual bool TakesFocus() const { return false; }
    virtual void Focus() {}

    Form* form_;
};

} // namespace detail

// A top-level window with a sizeable frame, placed by the desktop. Closing it
// asks the application to terminate. Controls and timers created with it as
// their parent live inside it.
class Form : public Component {
public:
    explicit Form(Application& application, std::string name = "Form");
    ~Form() override;

    Application& App() const { return application_; }

    void SetCaption(std::string_view caption);
    const std::string& Caption() const { return caption_; }

    // The client area, in pixels at 96 dots per inch. At another density it
    // is as much larger, and larger still where a control needs it: a board
    // of whole cells at any density, with the layout's margins around it.
    void SetClientSize(int width, int height);
    // A window on the screen stays there.
    void SetBorderIcons(platform::BorderIcons icons);
    void SetColor(platform::Color color);
    // The font of the controls that take the window's (the grid's text).
    void SetFont(const platform::Font& font);
    const platform::Font& Font() const { return font_; }

    // The window always reaches the screen through an off-screen buffer, a
    // whole frame at a time; the switch records what the window asked for.
    void SetDoubleBuffered(bool on) { double_buffered_ = on; }
    bool DoubleBuffered() const { return double_buffered_; }

    // Runs when Show first makes the window visible, before it is on the
    // screen: once, whatever happens to the window later (minimised and
    // restored, its buttons changed, shown again).
    NotifyEvent OnShow;

    // Makes the window visible, running OnShow first the first time; does
    // nothing to a window already visible. The first control that can take
    // the keyboard focus gets it.
    void Show();

private:
    friend class detail::FormPart;
    friend class Application;
    friend class Label;
    friend class StringGrid;
    friend class port::Window;
    friend void port::report::CloseAsked(port::Window& window);
    friend void port::report::DensityChanged(port::Window& window);
    friend void port::report::Activated(port::Window& window);
    friend void port::report::ThemeChanged(Application& application);

    // The client area at a density, in the screen's pixels, from (0, 0).
    Rect ClientAreaAt(double density) const;
    // A part's place or size has changed: the client area may need to grow.
    // A window whose client size the program never set keeps the size the
    // toolkit gave it.
    void PartLaidOut();
    // The window's client area at its density, as the layout and its parts
    // need it.
    void SizeClientArea();
    // Each part takes its place and size, and its looks, at the window's
    // density and in the desktop's colours as they are now.
    void LayPartsOutAgain();
    // The keyboard focus to the first part that takes it.
    void FocusFirstPart();
    // The desktop's colours as they are now, on the window's face.
    void ShowFace();

    Application& application_;
    std::unique_ptr<port::Window> window_;
    std::vector<detail::FormPart*> parts_;
    std::string caption_;
    platform::Color color_ = clBtnFace;
    platform::Font font_;
    int client_width_ = 0;  // at 96 dots per inch
    int client_height_ = 0;
    bool double_buffered_ = false;
    bool shown_ = false;
};

} // namespace platform
