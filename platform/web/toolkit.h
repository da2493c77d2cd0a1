#pragma once

// The page beneath the layer: one event loop in the program, whose turns
// the page drives without holding the browser up, and the layer's windows
// and controls as elements of the page. Included only by the layer's
// browser sources.

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/detail/port.h"

namespace platform::web {

class Toolkit final : public port::Toolkit {
public:
    Toolkit(Application& application, const char* program_path);
    ~Toolkit() override;

    std::string Title() const override { return title_; }
    void Post(std::function<void()> task) override { tasks_.push_back(std::move(task)); }
    void RunLoop() override;
    void EndLoop() override { loop_ended_ = true; }
    void ProcessWaiting() override;
    void WaitAndProcess() override;
    void WakeAt(port::Deadline deadline) override { wake_at_ = deadline; }
    // One turn of the running loop, as the page asks at each wake-up: what
    // is waiting, and what comes of it, until the loop would wait.
    void Turn();
    // Whether tasks wait for the loop's next turn.
    bool HasWaiting() const { return !tasks_.empty(); }
    void ShowMessageBox(port::Window* owner, std::string_view text, std::string_view caption,
                        bool error_sign) override;
    std::uint32_t SystemColor(Color::Role role) override;
    std::unique_ptr<port::Window> MakeWindow(Form& form) override;

    // The toolkit of the running program, for what the page hands over.
    static Toolkit* Current();

    // While the page is hidden, the game holds still.
    void PageVisible(bool visible) { visible ? ReleaseTimers() : HoldTimers(); }

private:
    // Nothing is waiting, and the timers' deadline is still to come.
    bool MustWait() const;
    // The timers' deadline on the page's clock, in milliseconds; -1 for none.
    double PageDeadline() const;

    std::string title_;
    // What the page and the layer have handed over, in the order it came.
    std::deque<std::function<void()>> tasks_;
    port::Deadline wake_at_ = port::kNoDeadline;
    bool loop_ended_ = false;
    bool driven_ = false;   // the loop runs, its turns driven by the page
    bool turning_ = false;  // a turn is under way
    bool made_window_ = false;
};

// A colour as CSS names it: the system's own colours by their CSS names, so
// that the page follows the system's light or dark colours as it changes.
std::string Css(const Color& color);

// The screen's density has changed: every window takes its size there.
void WindowsDensityChanged();
// What changed on the boards goes on their canvases now.
void PaintBoards();

std::unique_ptr<port::Label> MakeLabel(platform::Label& label, int form);
std::unique_ptr<port::Grid> MakeGrid(platform::StringGrid& grid, Application& application, int form);

} // namespace platform::web
