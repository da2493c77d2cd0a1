#include "platform/interval_timer.h"

#include <cmath>

#include "platform/application.h"
#include "platform/detail/dispatch.h"
#include "platform/form.h"
#include "platform/web/event_loop.h"

namespace platform {

// The period is kept against the page's clock: each tick is due a whole
// number of periods after the start, so late wake-ups do not add up.
struct IntervalTimer::Impl final : web::TimerSource {
    Impl(IntervalTimer& owner, Application& application) : timer(owner), app(application) { web::WatchTimer(*this); }
    ~Impl() override { web::StopWatchingTimer(*this); }

    double Due() const override { return due; }

    void Tick() override
    {
        // However many periods have passed since the last tick, they make
        // one: late ticks are merged, never queued.
        const double period = timer.interval_;
        due += period * std::floor((web::NowMs() - due) / period + 1);
        detail::HandOver(app, timer.on_timer_, &timer);
    }

    IntervalTimer& timer;
    Application& app;
    double due = web::kNever;
};

IntervalTimer::IntervalTimer(Form& owner, std::string name)
    : Component(std::move(name)), impl_(std::make_unique<Impl>(*this, owner.App()))
{
}

IntervalTimer::~IntervalTimer() = default;

bool IntervalTimer::Running() const { return impl_->due != web::kNever; }

void IntervalTimer::Restart()
{
    const bool run = enabled_ && interval_ > 0 && on_timer_;
    // The first tick one whole period from now.
    impl_->due = run ? web::NowMs() + interval_ : web::kNever;
}

} // namespace platform
