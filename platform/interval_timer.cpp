// The timers' rules, the same whatever the toolkit whose loop wakes for them:
// when each tick is due, and which timers tick. The toolkit only wakes its
// loop at the earliest deadline of them all.

#include "platform/interval_timer.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/application.h"
#include "platform/detail/dispatch.h"
#include "platform/detail/port.h"
#include "platform/runtime.h"

namespace platform {

// The timers that exist, in the order they were made. Never destroyed: a
// timer may outlive the program's statics.
class TimerTicks {
public:
    static std::vector<IntervalTimer*>& All()
    {
        static auto* timers = new std::vector<IntervalTimer*>;
        return *timers;
    }

    static bool Exists(const IntervalTimer* timer)
    {
        return std::find(All().begin(), All().end(), timer) != All().end();
    }

    // The applications whose timers are held, each with the moment on its
    // clock that they were held: their clock stands still there until
    // they are released.
    static std::map<const Application*, std::uint64_t>& Holds()
    {
        static auto* holds = new std::map<const Application*, std::uint64_t>;
        return *holds;
    }

    static bool Held(const Application& application) { return Holds().contains(&application); }

    static std::uint64_t Now(Application& application)
    {
        const auto held = Holds().find(&application);
        return held != Holds().end() ? held->second : detail::ToolkitOf(application).Now();
    }

    static void Hold(Application& application)
    {
        if (Held(application))
            return;
        Holds().emplace(&application, detail::ToolkitOf(application).Now());
        detail::ToolkitOf(application).WakeAt(port::kNoDeadline);
    }

    // Each timer's next tick comes as long after the release as it was
    // due after the hold.
    static void Release(Application& application)
    {
        const auto held = Holds().find(&application);
        if (held == Holds().end())
            return;
        const std::uint64_t held_for = detail::ToolkitOf(application).Now() - held->second;
        Holds().erase(held);
        for (IntervalTimer* timer : All()) {
            if (timer->due_ != IntervalTimer::kNotDue && OfApplication(*timer, application))
                timer->due_ += held_for;
        }
        WakeForTheNext(application);
    }

    static bool OfApplication(const IntervalTimer& timer, const Application& application)
    {
        return timer.Owner() != nullptr && &timer.Owner()->App() == &application;
    }

    // Asks the application's loop to wake when the first of its timers is due.
    static void WakeForTheNext(Application& application)
    {
        std::uint64_t next = port::kNoDeadline;
        for (const IntervalTimer* timer : Held(application) ? std::vector<IntervalTimer*>{} : All()) {
            if (OfApplication(*timer, application))
                next = std::min(next, timer->due_);
        }
        detail::ToolkitOf(application).WakeAt(next);
    }

    // Ticks the application's timers whose period has ended, then asks for
    // the wake-up at the next deadline.
    static void Due(Application& application)
    {
        if (Held(application))
            return;
        const std::uint64_t now = detail::ToolkitOf(application).Now();
        // A copy: a tick may make or destroy timers; only those that still
        // exist tick.
        const std::vector<IntervalTimer*> timers = All();
        for (IntervalTimer* timer : timers) {
            if (!Exists(timer) || timer->due_ > now || !OfApplication(*timer, application))
                continue;
            // However many periods have passed since the last tick, they
            // make one: late ticks are merged, never queued. The next is due
            // a whole number of periods after this one was.
            const std::uint64_t period = std::uint64_t{timer->interval_} * 1'000'000;
            timer->due_ += period * ((now - timer->due_) / period + 1);
            detail::HandOver(application, timer->on_timer_, timer);
        }
        WakeForTheNext(application);
    }
};

port::Deadline port::Toolkit::Now() const { return MonotonicNanoseconds(); }

void port::report::TimersDue(Application& application) { TimerTicks::Due(application); }

void port::report::Visible(Application& application, bool visible)
{
    if (visible)
        TimerTicks::Release(application);
    else
        TimerTicks::Hold(application);
}

IntervalTimer::IntervalTimer(Form& owner, std::string name) : Component(std::move(name)), FormPart(owner)
{
    TimerTicks::All().push_back(this);
}

IntervalTimer::~IntervalTimer() { std::erase(TimerTicks::All(), this); }

void IntervalTimer::FormGone() { due_ = kNotDue; }

void IntervalTimer::SetInterval(unsigned milliseconds)
{
    if (milliseconds == interval_)
        return;
    interval_ = milliseconds;
    Restart();
}

void IntervalTimer::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Restart();
}

void IntervalTimer::SetOnTimer(NotifyEvent handler)
{
    const bool was_running = Running();
    on_timer_ = std::move(handler);
    if (!was_running || !on_timer_)
        Restart();
}

void IntervalTimer::Restart()
{
    if (Owner() == nullptr)
        return;  // its window has gone, and its ticks with it
    const bool run = enabled_ && interval_ > 0 && on_timer_;
    // The first tick one whole period from now.
    due_ = run ? TimerTicks::Now(Owner()->App()) + std::uint64_t{interval_} * 1'000'000 : kNotDue;
    TimerTicks::WakeForTheNext(Owner()->App());
}

} // namespace platform
