// The timer's rules, the same whatever the toolkit that keeps its periods.

#include "platform/interval_timer.h"

#include <utility>

namespace platform {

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

} // namespace platform
