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
    EventLoop loop_;
    // Held for the program's life: by its name an installer knows that the
    // program runs, in any session of the machine.
    OwnedHandle running_;
};

// The system's window that shows a form, for the box that opens over it.
HWND HandleOf(port::Window& window);

std::unique_ptr<port::Window> MakeWindow(Form& form, Application& application, EventLoop& loop);

} // namespace platform::win32
