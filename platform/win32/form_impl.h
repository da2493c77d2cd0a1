#pragma once

// The Windows side of a Form, shared by the layer's controls that live in it.

#include <optional>
#include <vector>

#include "platform/form.h"
#include "platform/win32/event_loop.h"
#include "platform/win32/win32_support.h"

namespace platform::win32 {

class FormWindow;

// A control inside a form's window. Its place is kept in the layout's
// pixels, at 96 dots per inch, and laid out again at the form's density.
// The form's window is the parent of the control's, and takes it with it
// when it goes; a control that outlives its form is then only an object,
// with no window and no form, waiting to be destroyed.
class Control : public Window {
public:
    explicit Control(FormWindow& form);
    ~Control() override;

    // The form's density has changed (or is first known): place and size
    // the control for it, and make its fonts anew.
    virtual void ChangeDpi(UINT dpi) = 0;

protected:
    // Null once the form has gone.
    FormWindow* Owner() const { return form_; }
    // The form's density; once the form has gone, 96 dots per inch.
    UINT FormDpi() const;

private:
    friend class FormWindow;
    FormWindow* form_;
};

class FormWindow final : public Window {
public:
    explicit FormWindow(Form& form);
    ~FormWindow() override;

    UINT Dpi() const { return dpi_; }
    // The form's font, for the controls that take it (the grid's text).
    const Font& ControlsFont() const { return font_; }

    void Add(Control& control) { controls_.push_back(&control); }
    void Remove(Control& control) { std::erase(controls_, &control); }

    void SetClientSize(int width, int height);
    void SetBorderIcons(BorderIcons icons);
    void SetColor(Color color);
    void SetFont(const Font& font);
    void Show();

protected:
    LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override;

private:
    void ApplyClientSize();
    void FocusFirstControl();

    Form& form_;
    // While the player moves or sizes the window, or has its menu open.
    std::optional<SystemsLoop> systems_loop_;
    UINT dpi_ = 96;
    int client_width_ = 0;  // at 96 dots per inch
    int client_height_ = 0;
    Color color_ = clBtnFace;
    Font font_;
    bool shown_ = false;
    HWND focused_ = nullptr;  // the control that had the focus when the window last lost it
    std::vector<Control*> controls_;
};

} // namespace platform::win32

namespace platform {

struct Form::Impl {
    explicit Impl(Form& form) : window(form) {}
    win32::FormWindow window;
};

} // namespace platform
