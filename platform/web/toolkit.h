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
    explicit Toolkit(Application& application);
    ~Toolkit() override;

    void Post(std::function<void()> task) override { tasks_.push_back(std::move(task)); }
    void RunLoop() override;
    void EndLoop() override { loop_ended_ = true; }
    void ProcessWaiting() override;
    void WaitAndProcess() override;
    void WakeAt(port::Deadline deadline) override { wake_at_ = deadline; }
    void ShowMessageBox(port::Window* owner, std::string_view text, std::string_view caption,
                        bool error_sign) override;
    std::uint32_t SystemColor(Color::Role role) override;
    std::unique_ptr<port::Window> MakeWindow(Form& form) override;

    // One turn of the running loop, as the page asks at each wake-up: what
    // is waiting, and what comes of it, until the loop would wait.
    void Turn();
    // Whether tasks wait for the loop's next turn.
    bool HasWaiting() const { return !tasks_.empty(); }
    Application& TheApplication() const { return App(); }

    // The toolkit of the running program, for what the page hands over.
    static Toolkit* Current();

private:
    // Nothing is waiting, and the timers' deadline is still to come.
    bool MustWait() const;
    // The timers' deadline on the page's clock, in milliseconds; -1 for none.
    double PageDeadline() const;

    // What the page and the layer have handed over, in the order it came.
    std::deque<std::function<void()>> tasks_;
    port::Deadline wake_at_ = port::kNoDeadline;
    bool loop_ended_ = false;
    bool driven_ = false;   // the loop runs, its turns driven by the page
    bool turning_ = false;  // a turn is under way
    bool made_window_ = false;
};

// The windows and the boards on the page, for what the page hands over.
// Never destroyed: the page may call after the program's statics have gone.
std::vector<port::Window*>& Windows();
std::vector<port::Grid*>& Boards();
// The board the page knows by `number`; null once it has gone.
port::Grid* Board(int number);
// What changed on the boards goes on their canvases now.
void PresentBoards();

} // namespace platform::web
