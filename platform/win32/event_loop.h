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

    // Set when a wait has taken a period's signal (the loop's, or the
    // watch's), taken by the tick: however many periods run out before the
    // tick, they make one.
    std::atomic<bool> due{false};

protected:
    ~TimerSource() = default;
};

// The timers that exist. The program's loop waits for their periods beside
// its messages. While the system runs a loop of its own (a window being
// moved or sized, a menu, a message box), which knows nothing of them, a
// thread of the layer's waits instead and posts the loop a message when a
// period has run out, which the system's loop dispatches.
std::vector<TimerSource*>& LiveTimers();
void WatchTimer(TimerSource& timer);
// Once this returns, the watch no longer touches the timer.
void StopWatchingTimer(TimerSource& timer);

// For as long as it lives, the system runs a loop of its own: the thread
// waits for the timers.
class SystemsLoop {
public:
    SystemsLoop();
    ~SystemsLoop();
    SystemsLoop(const SystemsLoop&) = delete;
    SystemsLoop& operator=(const SystemsLoop&) = delete;
};

// Handles every message that is waiting, then a tick of every timer whose
// period has run out: like the desktop's own timers, ticks come only when no
// message waits. False once the quit request has been taken.
bool ProcessWaiting();

// Sleeps until a message or a tick comes, or `milliseconds` pass.
void WaitForSomething(DWORD milliseconds);

// Ticks the timers whose period has run out.
void TickDueTimers();

} // namespace platform::win32
