#include "platform/interval_timer.h"

#include <QPointer>
#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/application.h"
#include "platform/detail/dispatch.h"
#include "platform/form.h"
#include "platform/qt/form_impl.h"
#include "platform/qt/qt_support.h"

namespace platform {

// The period is kept by a kernel timer with nanosecond deadlines, which wakes
// the event loop through a file descriptor. Qt's own timers wait in whole
// milliseconds, so a 10 ms timer of theirs mostly ticks after 10.2 ms and
// now and then early to catch up; a game tick should be even.
struct IntervalTimer::Impl {
    int descriptor = -1;
    // A child of the form's window, so it can be found by name; the window
    // owns it, and the timer takes it away early if it goes first. Gone
    // with the window, it takes the ticks with it.
    QPointer<QSocketNotifier> notifier;
};

IntervalTimer::IntervalTimer(Form& owner, std::string name)
    : Component(std::move(name)), impl_(std::make_unique<Impl>())
{
    impl_->descriptor = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (impl_->descriptor < 0) {
        std::perror("timerfd_create");
        std::abort();
    }
    impl_->notifier = new QSocketNotifier(impl_->descriptor, QSocketNotifier::Read, owner.impl_->window);
    impl_->notifier->setObjectName(qt::ToQString(Name()));
    impl_->notifier->setEnabled(false);  // until a handler is attached
    QObject::connect(impl_->notifier, &QSocketNotifier::activated, [this, &application = owner.App()] {
        // However many periods have passed since the last tick, they make
        // one tick: late ticks are merged, never queued.
        std::uint64_t periods = 0;
        if (::read(impl_->descriptor, &periods, sizeof periods) != sizeof periods || periods == 0)
            return;
        detail::HandOver(application, on_timer_, this);
    });
}

IntervalTimer::~IntervalTimer()
{
    delete impl_->notifier;
    ::close(impl_->descriptor);
}

bool IntervalTimer::Running() const { return impl_->notifier && impl_->notifier->isEnabled(); }

void IntervalTimer::Restart()
{
    const bool run = enabled_ && interval_ > 0 && on_timer_;
    itimerspec period{};
    if (run) {
        period.it_interval.tv_sec = interval_ / 1000;
        period.it_interval.tv_nsec = static_cast<long>(interval_ % 1000) * 1000000L;
        period.it_value = period.it_interval;  // the first tick one whole period from now
    }
    // Setting the timer also forgets the periods that ran out before: none
    // of them is a tick of the new period.
    timerfd_settime(impl_->descriptor, 0, &period, nullptr);
    if (impl_->notifier)
        impl_->notifier->setEnabled(run);
}

} // namespace platform
