#pragma once

// Qt beneath the layer: its application object and event loop, and the
// layer's windows and controls as Qt widgets. Included only by the layer's
// Qt sources.

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "platform/detail/port.h"

namespace platform::qt {

class Toolkit final : public port::Toolkit {
public:
    Toolkit(Application& application, const char* program_path);
    ~Toolkit() override;

    std::string Title() const override;
    void Post(std::function<void()> task) override;
    void RunLoop() override;
    void EndLoop() override;
    void ProcessWaiting() override;
    void WaitAndProcess() override;
    void WakeAt(port::Deadline deadline) override;
    void ShowMessageBox(port::Window* owner, std::string_view text, std::string_view caption,
                        bool error_sign) override;
    std::uint32_t SystemColor(Color::Role role) override;
    std::unique_ptr<port::Window> MakeWindow(Form& form) override;

private:
    void StartTheWakeUp();
    [[noreturn]] void EndOnWayland();

    // Qt keeps references to these for the application's lifetime.
    int argc_ = 1;
    std::string program_;
    char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> qt_;
    int wake_descriptor_ = -1;
    std::unique_ptr<QSocketNotifier> wake_;
    // The status the loop ended with, once it has ended.
    std::optional<int> loop_status_;
};

// The widget that shows a form, for the controls made in it and the box
// that opens over it.
QWidget* WidgetOf(port::Window& window);

std::unique_ptr<port::Label> MakeLabel(platform::Label& label, QWidget* window);
std::unique_ptr<port::Grid> MakeGrid(platform::StringGrid& grid, Application& application, QWidget* window);

} // namespace platform::qt
