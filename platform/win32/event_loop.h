#pragma once

// The layer's event loop on Windows: the thread's messages, and the timers'
// kernel objects beside them. Included only by the layer's Win32 sources.

#include <atomic>
#include <vector>

#include "platform/win32/win32_support.h"

namespace platform::win32 {

// What the loop ticks for a timer: a waitable timer, signalled when a period
// has run out, and the tick it then delivers.
class TimerSource {
public:
    virtual HANDLE Signal() const = 0;
    virtual void Tick() = 0;

    // Set by the timers' watch when a period has run out, taken by the
    // tick: however many periods run out before the tick, they make one.
    std::atomic<bool> due{false};

protected:
    ~TimerSource() = default;
};

// The timers that exist. A thread of the layer's own waits for their
// periods and posts the loop a message when one has run out, so that ticks
// come from whatever loop runs: the program's, or one of the system's own
// (a window being moved or sized, a menu, a message box), which dispatch
// the thread's messages as the program's loop does.
std::vector<TimerSource*>& LiveTimers();
void WatchTimer(TimerSource& timer);
// Once this returns, the watch no longer touches the timer.
void StopWatchingTimer(TimerSource& timer);

// Handles every message that is waiting, then a tick of every timer whose
// period has run out. False once the quit request has been taken.
bool ProcessWaiting();

// Sleeps until a message comes (a due tick among them), or `milliseconds`
// pass.
void WaitForSomething(DWORD milliseconds);

// Ticks the timers whose period has run out.
void TickDueTimers();

} // namespace platform::win32
