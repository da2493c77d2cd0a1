#pragma once

// The browser side of the layer's event loop, shared by its sources: what the
// page hands to the program waits in one queue, in the order it came, and
// the timers' periods are kept against the page's clock.

#include <deque>
#include <functional>
#include <limits>
#include <vector>

namespace platform::web {

// What waits for the loop, in the order it came.
std::deque<std::function<void()>>& Tasks();
// Runs `task` from the event loop, after what is already waiting.
void PostTask(std::function<void()> task);

// Milliseconds on the page's monotonic clock (performance.now()).
double NowMs();

// A timer the loop keeps: when its next period ends, and its tick.
class TimerSource {
public:
    virtual ~TimerSource() = default;
    // When the next tick is due, on NowMs()'s clock; infinity when none is.
    virtual double Due() const = 0;
    // The tick: every period that has ended since the last one makes one.
    virtual void Tick() = 0;
};
void WatchTimer(TimerSource& timer);
void StopWatchingTimer(TimerSource& timer);
// The timers watched now.
const std::vector<TimerSource*>& Timers();

inline constexpr double kNever = std::numeric_limits<double>::infinity();

} // namespace platform::web
