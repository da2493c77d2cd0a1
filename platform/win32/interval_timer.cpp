#include "platform/interval_timer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/application.h"
#include "platform/detail/dispatch.h"
#include "platform/form.h"
#include "platform/win32/event_loop.h"

#include <mmsystem.h>

namespace platform {

namespace {

// Where the system has them (Windows 10 from 1803), waitable timers keep
// their periods to well under a millisecond; the others keep them to the
// system's clock tick, which timeBeginPeriod makes a millisecond.
constexpr DWORD kHighResolution = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION

} // namespace

// The period is kept by a waitable timer of the kernel, which the layer's
// timer watch waits on (event_loop.h). The desktop's own timers tick at its
// clock's 15.6 ms, too coarse for a game tick of 10 ms.
struct IntervalTimer::Impl final : win32::TimerSource {
    Impl(IntervalTimer& owner, Application& application) : timer(owner), app(application)
    {
        signal.reset(CreateWaitableTimerExW(nullptr, nullptr, kHighResolution, TIMER_ALL_ACCESS));
        if (!signal) {
            signal.reset(CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS));
            coarse = timeBeginPeriod(1) == TIMERR_NOERROR;
        }
        if (!signal) {
            std::fprintf(stderr, "%s: cannot make a timer (error %lu)\n", app.Title().c_str(), GetLastError());
            std::abort();
        }
        win32::WatchTimer(*this);
    }

    ~Impl()
    {
        win32::StopWatchingTimer(*this);
        if (coarse)
            timeEndPeriod(1);
    }

    HANDLE Signal() const override { return signal.get(); }

    void Tick() override
    {
        // However many periods have passed since the last tick, they made
        // one: late ticks are merged, never queued.
        if (running)
            detail::HandOver(app, timer.on_timer_, &timer);
    }

    IntervalTimer& timer;
    Application& app;
    win32::OwnedHandle signal;
    bool coarse = false;
    bool running = false;
};

IntervalTimer::IntervalTimer(Form& owner, std::string name)
    : Component(std::move(name)), impl_(std::make_unique<Impl>(*this, owner.App()))
{
}

IntervalTimer::~IntervalTimer() = default;

bool IntervalTimer::Running() const { return impl_->running; }

void IntervalTimer::Restart()
{
    impl_->running = enabled_ && interval_ > 0 && on_timer_;
    if (impl_->running) {
        // The first tick one whole period from now, in units of 100 ns.
        LARGE_INTEGER due;
        due.QuadPart = -static_cast<LONGLONG>(interval_) * 10000;
        SetWaitableTimer(impl_->signal.get(), &due, static_cast<LONG>(interval_), nullptr, nullptr, FALSE);
    } else {
        CancelWaitableTimer(impl_->signal.get());
    }
    // A period that ran out before the restart is not a tick of the new one.
    WaitForSingleObject(impl_->signal.get(), 0);
    impl_->due = false;
}

} // namespace platform
