#pragma once

// Windows beneath the layer: the application's side, and the layer's
// windows and controls as windows of the system's. Included only by the
// layer's Win32 sources.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/detail/port.h"
#include "platform/win32/event_loop.h"
#include "platform/win32/win32_support.h"

namespace platform::win32 {

class Toolkit final : public port::Toolkit {
public:
    explicit Toolkit(Application& application);
    ~Toolkit() override;

    std::string Title() const override { return title_; }
    void Post(std::function<void()> task) override { loop_.Post(std::move(task)); }
    void RunLoop() override;
    void EndLoop() override;
    void ProcessWaiting() override;
    void WaitAndProcess() override;
    void WakeAt(port::Deadline deadline) override { loop_.WakeAt(deadline); }
    void ShowMessageBox(port::Window* owner, std::string_view text, std::string_view caption,
                        bool error_sign) override;
    std::uint32_t SystemColor(Color::Role role) override;
    std::unique_ptr<port::Window> MakeWindow(Form& form) override;

private:
    std::string title_;
    EventLoop loop_;
    // Held for the program's life: by its name an installer knows that the
    // program runs, in any session of the machine.
    OwnedHandle running_;
};

class FormWindow;

// A control inside a form's window. Its place is kept in the layout's
// pixels, at 96 dots per inch, and laid out again at the form's density.
// The form's window is the parent of the control's; the control goes first.
class Control : public Window {
public:
    explicit Control(FormWindow& form);
    ~Control() override;

    // The form's density has changed (or is first known): place and size
    // the control for it, and make its fonts anew.
    virtual void ChangeDpi(UINT dpi) = 0;

protected:
    FormWindow& Form() const { return form_; }
    UINT FormDpi() const;

private:
    FormWindow& form_;
};

class FormWindow final : public Window, public port::Window {
public:
    FormWindow(platform::Form& form, Application& application, EventLoop& loop);
    ~FormWindow() override;

    UINT Dpi() const { return dpi_; }
    // The form's font, for the controls that take it (the grid's text).
    const Font& ControlsFont() const { return font_; }

    void Add(Control& control) { controls_.push_back(&control); }
    void Remove(Control& control) { std::erase(controls_, &control); }

    void SetCaption(std::string_view caption) override;
    void ClientSizeChanged() override;
    void SetBorderIcons(BorderIcons icons) override;
    void SetColor(Color color) override;
    void SetFont(const Font& font) override;
    void Show() override;
    std::unique_ptr<port::Label> MakeLabel(platform::Label& label) override;
    std::unique_ptr<port::Grid> MakeGrid(platform::StringGrid& grid) override;

protected:
    LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override;

private:
    void ApplyClientSize();
    void FocusFirstControl();

    Application& application_;
    EventLoop& loop_;
    // While the player moves or sizes the window, or has its menu open.
    std::optional<SystemLoopScope> system_loop_;
    UINT dpi_ = 96;
    Color color_ = clBtnFace;
    Font font_;
    bool shown_ = false;
    HWND focused_ = nullptr;  // the control that had the focus when the window last lost it
    std::vector<Control*> controls_;
};

std::unique_ptr<port::Label> MakeLabel(platform::Label& label, FormWindow& form);
std::unique_ptr<port::Grid> MakeGrid(platform::StringGrid& grid, Application& application, FormWindow& form);

} // namespace platform::win32
