// The program's event loop on Windows, and its wake-up for the timers.

#include "platform/win32/event_loop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/runtime.h"

#include <mmsystem.h>

namespace platform::win32 {

namespace {

constexpr UINT kRunTask = WM_APP + 1;
constexpr UINT kTimersDue = WM_APP + 2;

// Where the system has them (Windows 10 from 1803), waitable timers keep
// their deadlines to well under a millisecond; the others keep them to the
// system's clock tick, which timeBeginPeriod makes a millisecond.
constexpr DWORD kHighResolution = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION

} // namespace

EventLoop::Messages::Messages(EventLoop& loop) : loop_(loop) { Create(L"tela.EventLoop", 0, 0, L"", HWND_MESSAGE); }

EventLoop::EventLoop(std::function<void()> timers_due) : timers_due_(std::move(timers_due))
{
    wake_.reset(CreateWaitableTimerExW(nullptr, nullptr, kHighResolution, TIMER_ALL_ACCESS));
    if (!wake_) {
        wake_.reset(CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS));
        coarse_ = timeBeginPeriod(1) == TIMERR_NOERROR;
    }
    if (!wake_) {
        std::fprintf(stderr, "tela: cannot make a timer (error %lu)\n", GetLastError());
        std::exit(1);
    }
    watch_ = std::thread([this] { WatchWhileTheSystemLoops(); });
}

EventLoop::~EventLoop()
{
    stop_ = true;
    SetEvent(changed_.get());
    watch_.join();
    if (coarse_)
        timeEndPeriod(1);
}

void EventLoop::Post(std::function<void()> task)
{
    tasks_.push_back(std::move(task));
    PostMessageW(messages_.Handle(), kRunTask, 0, 0);
}

bool EventLoop::ProcessWaiting()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            return false;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (std::exchange(woken_, false) || WaitForSingleObject(wake_.get(), 0) == WAIT_OBJECT_0)
        Reached();
    return true;
}

void EventLoop::Wait()
{
    const HANDLE wake = wake_.get();
    if (MsgWaitForMultipleObjectsEx(1, &wake, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0)
        woken_ = true;
}

void EventLoop::WakeAt(port::Deadline deadline)
{
    if (deadline == armed_)
        return;  // the timer comes to it by itself
    armed_ = deadline;
    period_ = 0;
    if (deadline == port::kNoDeadline) {
        CancelWaitableTimer(wake_.get());
        return;
    }
    // A deadline a whole number of milliseconds after the one just reached
    // is taken as a period: the timer keeps it by itself from then on, and
    // a steady tick asks nothing more of the system.
    if (reached_ != port::kNoDeadline && deadline > reached_ && (deadline - reached_) % 1'000'000 == 0 &&
        deadline - reached_ <= 1'000'000'000)
        period_ = deadline - reached_;
    // A time from now, in units of 100 ns, rounded up so as never to wake
    // before the deadline; one that has passed wakes at once.
    const std::uint64_t now = MonotonicNanoseconds();
    const std::uint64_t wait = deadline > now ? (deadline - now + 99) / 100 : 1;
    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(wait);
    SetWaitableTimer(wake_.get(), &due, static_cast<LONG>(period_ / 1'000'000), nullptr, nullptr, FALSE);
}

void EventLoop::Reached()
{
    reached_ = armed_;
    armed_ = period_ != 0 ? armed_ + period_ : port::kNoDeadline;
    timers_due_();
}

void EventLoop::SystemLoopBegins()
{
    ++system_loops_;
    SetEvent(changed_.get());
}

void EventLoop::SystemLoopEnds()
{
    --system_loops_;
    SetEvent(changed_.get());
}

void EventLoop::WatchWhileTheSystemLoops()
{
    while (!stop_) {
        const HANDLE signals[] = {changed_.get(), wake_.get()};
        const DWORD count = system_loops_ > 0 ? 2 : 1;
        if (WaitForMultipleObjects(count, signals, FALSE, INFINITE) == WAIT_OBJECT_0 + 1 && !posted_.exchange(true))
            PostMessageW(messages_.Handle(), kTimersDue, 0, 0);
    }
}

LRESULT EventLoop::Messages::HandleMessage(UINT message, WPARAM w, LPARAM l)
{
    switch (message) {
    case kRunTask: {
        std::function<void()> task = std::move(loop_.tasks_.front());
        loop_.tasks_.pop_front();
        task();
        return 0;
    }
    case kTimersDue:
        // Another deadline that comes meanwhile is posted again.
        loop_.posted_ = false;
        loop_.Reached();
        return 0;
    default:
        return SystemWindow::HandleMessage(message, w, l);
    }
}

} // namespace platform::win32
