#include "platform/interval_timer.h"

#include <QTimer>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/form_impl.h"
#include "platform/qt_support.h"

namespace platform {

struct IntervalTimer::Impl {
    QTimer* timer;  // owned; a child of the form's window, so it can be found by name
};

IntervalTimer::IntervalTimer(Form& owner, std::string name)
    : Component(std::move(name)), impl_(std::make_unique<Impl>())
{
    impl_->timer = new QTimer(owner.impl_->window);
    impl_->timer->setObjectName(qt::ToQString(Name()));
    // A coarse timer may slip by 5 %, which at 10 ms would be felt.
    impl_->timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(impl_->timer, &QTimer::timeout, [this, &application = owner.App()] {
        if (!application.Quitting())
            qt::Dispatch(on_timer_, this);
    });
}

IntervalTimer::~IntervalTimer() { delete impl_->timer; }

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

void IntervalTimer::SetOnTimer(std::function<void(Component* Sender)> handler)
{
    const bool was_running = impl_->timer->isActive();
    on_timer_ = std::move(handler);
    if (!was_running || !on_timer_)
        Restart();
}

void IntervalTimer::Restart()
{
    if (enabled_ && interval_ > 0 && on_timer_)
        impl_->timer->start(static_cast<int>(interval_));
    else
        impl_->timer->stop();
}

} // namespace platform
