// The program's event loop in the page. The page's events (typed
// characters, a change of density) and the layer's posted tasks wait in one
// queue, in the order they came; between them the loop waits for the page,
// or for the timers' deadline, without holding the browser up.

#include <cstdint>

#include "platform/runtime.h"
#include "platform/web/page.h"
#include "platform/web/toolkit.h"

#include <emscripten.h>

// Until the page hands the program something (a key, a change of density)
// or the page's clock (performance.now(), the program's steady clock here)
// reaches `deadline_ms` (never where it is negative). The program's stack
// is unwound while it waits, and wound back afterwards.
// clang-format off
EM_ASYNC_JS(void, tela_page_wait, (double deadline_ms), {
    await new Promise(resolve => {
        telaPage.waiting = resolve;
        telaPage.wakeAt(deadline_ms);
    });
});
// clang-format on

namespace platform::web {

void Toolkit::RunLoop()
{
    // A loop ended before it runs (the program quit from a handler called
    // outside it) ends at once; once ended, it may run again.
    while (!loop_ended_)
        WaitAndProcess();
    loop_ended_ = false;
    tela_page_ended();
}

void Toolkit::ProcessWaiting()
{
    // What came before this turn, in its order; what those tasks post waits
    // for the next turn.
    for (std::size_t waiting = tasks_.size(); waiting > 0 && !tasks_.empty() && !loop_ended_; --waiting) {
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        task();
    }
    if (!loop_ended_ && MonotonicNanoseconds() >= wake_at_)
        TimersDue();
}

void Toolkit::WaitAndProcess()
{
    if (tasks_.empty()) {
        if (wake_at_ == port::kNoDeadline)
            tela_page_wait(-1.0);
        else if (wake_at_ > MonotonicNanoseconds())
            tela_page_wait(static_cast<double>(wake_at_) / 1e6);
    }
    ProcessWaiting();
}

} // namespace platform::web

// Called by the page: it is hidden, or shown again.
extern "C" EMSCRIPTEN_KEEPALIVE void tela_web_visible(int visible)
{
    using platform::web::Toolkit;
    if (Toolkit* toolkit = Toolkit::Current())
        toolkit->Post([toolkit, visible] { toolkit->PageVisible(visible != 0); });
}
