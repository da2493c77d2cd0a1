#pragma once

// The layer's event loop on Windows: the thread's messages, and beside them
// one waitable timer that wakes the loop for the layer's timers. Included
// only by the layer's Win32 sources.

#include <atomic>
#include <deque>
#include <functional>
#include <thread>

#include "platform/detail/port.h"
#include "platform/win32/win32_support.h"

namespace platform::win32 {

class EventLoop final {
public:
    // `timers_due` is called once the deadline given to WakeAt has come.
    explicit EventLoop(std::function<void()> timers_due);
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Runs `task` from the loop, after what already waits; also from the
    // system's own loops, which dispatch the program's messages.
    void Post(std::function<void()> task);

    // Handles every message that waits, then the timers if their deadline
    // has come: like the desktop's own timers, ticks come only when no
    // message waits. False once the quit request has been taken.
    bool ProcessWaiting();
    // Sleeps until a message comes or the timers' deadline.
    void Wait();

    void WakeAt(port::Deadline deadline);

    // While the system runs a loop of its own (a window moved or sized, a
    // menu, a message box), which knows nothing of the program's timers, a
    // thread of the layer's waits for their deadline and posts the loop a
    // message, which the system's loop dispatches.
    void SystemLoopBegins();
    void SystemLoopEnds();

private:
    // A window of messages only, never shown: what the program posts to its
    // own loop arrives there, in order, also while a modal box runs its own.
    class Messages final : public SystemWindow {
    public:
        explicit Messages(EventLoop& loop);

    protected:
        LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override;

    private:
        EventLoop& loop_;
    };

    // The timer has come to the deadline it was set for.
    void Reached();
    void WatchWhileTheSystemLoops();

    Messages messages_{*this};
    std::function<void()> timers_due_;
    std::deque<std::function<void()>> tasks_;
    // Signalled once the deadline has come, and reset by the wait it wakes:
    // the loop's own or the thread's, whichever takes it.
    OwnedHandle wake_;
    bool coarse_ = false;  // the system's clock tick made a millisecond instead
    bool woken_ = false;   // the loop's wait was woken by the deadline
    // What the timer is set for next (its period after it, where it has
    // one), and the deadline it came to last.
    port::Deadline armed_ = port::kNoDeadline;
    std::uint64_t period_ = 0;
    port::Deadline reached_ = port::kNoDeadline;

    // The thread's side: it only ever posts that the deadline has come; what
    // is due is the loop's to work out.
    OwnedHandle changed_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    std::atomic<int> system_loops_{0};
    std::atomic<bool> posted_{false};
    std::atomic<bool> stop_{false};
    std::thread watch_;
};

// For as long as it lives, the system runs a loop of its own.
class SystemLoopScope {
public:
    explicit SystemLoopScope(EventLoop& loop) : loop_(loop) { loop_.SystemLoopBegins(); }
    ~SystemLoopScope() { loop_.SystemLoopEnds(); }
    SystemLoopScope(const SystemLoopScope&) = delete;
    SystemLoopScope& operator=(const SystemLoopScope&) = delete;

private:
    EventLoop& loop_;
};

} // namespace platform::win32
