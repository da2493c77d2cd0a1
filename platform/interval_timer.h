#pragma once

#include <cstdint>
#include <string>

#include "platform/component.h"
#include "platform/event.h"
#include "platform/form.h"

namespace platform {

// A timer that calls OnTimer every Interval milliseconds. It is created on,
// with 1000 ms, and ticks only while it is enabled, its interval is not 0, it
// has a handler and its window is there. Ticks arrive between handlers, and
// never pile up: the periods that pass while another handler runs make one
// tick, delivered after it. Each tick is due a whole number of periods after
// the period began, so late ticks do not push the later ones back. A program
// may have any number of timers.
//
// A handler that opens a modal box (Application::MessageBox) lets the
// desktop's event loop run inside it, and ticks come meanwhile (in the
// browser the page waits with the box, and the periods that pass make one
// tick after it): a program that must not tick then turns its timers off
// first, as the game does before its "Game Over" box.
//
// How close to its period a tick comes is the system's: on Linux and Windows
// well under a millisecond on an idle machine; in a browser, as the
// browser's own timers allow.
class IntervalTimer : public Component, private detail::FormPart {
public:
    IntervalTimer(Form& owner, std::string name);
    ~IntervalTimer() override;

    // Any number of milliseconds (up to 2^32 - 1, about 49.7 days); 0 stops
    // the ticks. A changed interval restarts the period from now.
    void SetInterval(unsigned milliseconds);
    unsigned Interval() const { return interval_; }

    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }

    // Attaching a handler to an enabled timer starts its period. A handler
    // may replace or remove itself while it runs.
    void SetOnTimer(NotifyEvent handler);

    // Whether ticks are coming: enabled, with an interval, a handler and a
    // window.
    bool Running() const { return due_ != kNotDue; }

private:
    friend class TimerTicks;
    void FormGone() override;

    // Starts the period anew if the timer runs, and stops its ticks if not.
    void Restart();

    static constexpr std::uint64_t kNotDue = ~std::uint64_t{0};

    NotifyEvent on_timer_;
    unsigned interval_ = 1000;
    bool enabled_ = true;
    std::uint64_t due_ = kNotDue;  // when the next tick is due, on MonotonicNanoseconds()'s clock
};

} // namespace platform
