#pragma once

// The layer's event loop on Windows: the thread's messages, and the timers'
// kernel objects beside them. Included only by the layer's Win32 sources.

#include <vector>

#include "platform/win32/win32_support.h"

namespace platform::win32 {

// What the loop waits on for a timer: a waitable timer, signalled when a
// period has run out, and the tick it then delivers.
class TimerSource {
public:
    virtual HANDLE Signal() const = 0;
    virtual void Tick() = 0;

    // A wait that returned for this timer has taken its signal: the tick
    // is due all the same.
    bool due = false;

protected:
    ~TimerSource() = default;
};

// The timers that exist.
std::vector<TimerSource*>& LiveTimers();

// Handles every message that is waiting, then a tick of every timer whose
// period has run out: like the desktop's own timers, ticks come only when
// no message waits. False once the quit request has been taken.
bool ProcessWaiting();

// Sleeps until a message or a tick comes, or `milliseconds` pass.
void WaitForSomething(DWORD milliseconds);

// The ticks due now, for the loops the system runs itself (a window being
// dragged, its menu open), which know nothing of the timers.
void TickDueTimers();

} // namespace platform::win32
