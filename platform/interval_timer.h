#pragma once

#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/event.h"

namespace platform {

class Form;

// A timer that calls OnTimer every Interval milliseconds. It is created on,
// with 1000 ms, and ticks only while it is enabled, its interval is not 0 and
// it has a handler. Its periods are kept to well under a millisecond; ticks
// arrive between handlers, and never pile up: the periods that pass while
// another handler runs make one tick, delivered after it. A handler that
// opens a modal box (Application::MessageBox) lets the desktop's event loop
// run inside it, and ticks come meanwhile (in the browser the loop waits
// with the box, and the periods that pass make one tick after it): a
// program that must not tick then turns its timers off first, as the game
// does before its "Game Over" box.
class IntervalTimer : public Component {
public:
    IntervalTimer(Form& owner, std::string name);
    ~IntervalTimer() override;

    // A changed interval restarts the period from now.
    void SetInterval(unsigned milliseconds);
    unsigned Interval() const { return interval_; }

    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }

    // Attaching a handler to an enabled timer starts its period. A handler
    // may replace or remove itself while it runs.
    void SetOnTimer(NotifyEvent handler);

    // Whether ticks are coming: enabled, with an interval and a handler.
    bool Running() const;

private:
    // The toolkit's part: starts the period anew if the timer is enabled,
    // has an interval and a handler, and stops its ticks otherwise.
    void Restart();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    NotifyEvent on_timer_;
    unsigned interval_ = 1000;
    bool enabled_ = true;
};

} // namespace platform
