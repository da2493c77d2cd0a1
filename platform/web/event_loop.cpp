// The program's event loop in the page. The page's events (typed
// characters, a change of density) and the layer's posted tasks wait in one
// queue, in the order they came. While the loop runs, the page drives it: at
// each wake-up (an event, or the timers' deadline) it asks the program for a
// turn, which does what is waiting and hands back its next deadline: the
// browser keeps its thread between turns, and the program's stack is not
// unwound and wound back for each of them.

#include <cstdint>

#include "platform/runtime.h"
#include "platform/web/page.h"
#include "platform/web/toolkit.h"

#include <emscripten.h>

// Until the page hands the program something (a key, a change of density)
// or the page's clock (performance.now(), the program's steady clock here)
// reaches `deadline_ms` (never where it is negative). The program's stack
// is unwound while it waits, and wound back afterwards: a wait outside the
// loop, or inside a handler's turn.
// clang-format off
EM_ASYNC_JS(void, tela_page_wait, (double deadline_ms), {
    await new Promise(resolve => {
        telaPage.waiting = resolve;
        telaPage.wakeAt(deadline_ms);
    });
});

// Until the loop ends: the page drives its turns meanwhile. Once unwound,
// the program's stack is set aside, so that a turn may itself wait (for the
// box) as the stack did; it is put back for the loop's end.
EM_ASYNC_JS(void, tela_page_drive, (), {
    await new Promise(resolve => queueMicrotask(() => {
        const waiting = Asyncify.currData;
        Asyncify.currData = null;
        telaPage.drive(() => {
            Asyncify.currData = waiting;
            resolve();
        });
    }));
});

EM_JS(void, tela_page_next_turn, (double deadline_ms), { telaPage.wakeAt(deadline_ms); });

EM_JS(void, tela_page_last_turn, (), { telaPage.lastTurn(); });
// clang-format on

namespace platform::web {

void Toolkit::RunLoop()
{
    if (turning_) {
        // A loop run by a handler waits inside the handler's turn.
        while (!loop_ended_)
            WaitAndProcess();
    } else if (!loop_ended_) {
        // A loop ended before it runs (the program quit from a handler
        // called outside it) ends at once; once ended, it may run again.
        driven_ = true;
        tela_page_drive();
        driven_ = false;
    }
    loop_ended_ = false;
    tela_page_ended();
}

void Toolkit::Turn()
{
    // A turn is already under way, waiting for the box or for the page
    // inside a handler: what came meanwhile waits for it.
    if (!driven_ || turning_)
        return;
    turning_ = true;
    do
        ProcessWaiting();
    while (!loop_ended_ && !MustWait());
    turning_ = false;
    if (loop_ended_)
        tela_page_last_turn();
    else
        tela_page_next_turn(PageDeadline());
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

bool Toolkit::MustWait() const
{
    return tasks_.empty() && (wake_at_ == port::kNoDeadline || wake_at_ > MonotonicNanoseconds());
}

double Toolkit::PageDeadline() const
{
    return wake_at_ == port::kNoDeadline ? -1.0 : static_cast<double>(wake_at_) / 1e6;
}

void Toolkit::WaitAndProcess()
{
    if (MustWait())
        tela_page_wait(PageDeadline());
    ProcessWaiting();
}

} // namespace platform::web

// Called by the page: a turn of the loop it drives.
extern "C" EMSCRIPTEN_KEEPALIVE void tela_web_turn()
{
    if (platform::web::Toolkit* toolkit = platform::web::Toolkit::Current())
        toolkit->Turn();
}

// Called by the page: it is hidden, or shown again.
extern "C" EMSCRIPTEN_KEEPALIVE void tela_web_visible(int visible)
{
    using platform::web::Toolkit;
    if (Toolkit* toolkit = Toolkit::Current())
        toolkit->Post([toolkit, visible] { toolkit->PageVisible(visible != 0); });
}
