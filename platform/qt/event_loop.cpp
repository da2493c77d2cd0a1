// Qt's event loop as the layer runs it, and its wake-up for the timers: one
// kernel timer with nanosecond deadlines, which wakes the loop through a
// file descriptor. Qt's own timers wait in whole milliseconds, so a 10 ms
// timer of theirs mostly ticks after 10.2 ms and now and then early to
// catch up; a game tick should be even.

#include "platform/qt/toolkit.h"

#include <QGuiApplication>
#include <QMetaObject>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform::qt {

void Toolkit::StartTheWakeUp()
{
    wake_descriptor_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (wake_descriptor_ < 0) {
        std::perror("timerfd_create");
        std::exit(1);
    }
    wake_ = std::make_unique<QSocketNotifier>(wake_descriptor_, QSocketNotifier::Read);
    QObject::connect(wake_.get(), &QSocketNotifier::activated, [this] {
        std::uint64_t expirations = 0;
        if (::read(wake_descriptor_, &expirations, sizeof expirations) == sizeof expirations)
            TimersDue();
    });
}

Toolkit::~Toolkit()
{
    wake_.reset();
    ::close(wake_descriptor_);
    if (loop_status_ && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        EndOnWayland();
}

// On Wayland the program ends here, its windows gone, without taking Qt
// down. Qt 6.4 ends its two Wayland reader threads as it goes: when its loop
// has just asked for the next read on the first one's behalf
// (wl_display_prepare_read), that thread quits without reading or cancelling
// it, the other one waits in wl_display_read_events for that read for good,
// and Qt waits for that thread: seen one close in five, the process stays and
// its window stays on the screen, frozen. So: the tasks still posted for the
// program, which is gone, are dropped; what the windows' end asks of the
// compositor is sent (sync() flushes the connection); and the process ends
// with the loop's status. The compositor forgets the rest when the connection
// closes, and the kernel the rest of the process. Under LeakSanitizer the
// leak check runs here, as it would at exit: what Qt still holds is reachable,
// so it finds what the game itself has lost.
void Toolkit::EndOnWayland()
{
    QCoreApplication::removePostedEvents(qt_.get());
    QGuiApplication::sync();
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    std::_Exit(*loop_status_);
}

void Toolkit::WakeAt(port::Deadline deadline)
{
    // The steady clock of the layer is the kernel's monotonic one.
    itimerspec wake{};
    if (deadline != port::kNoDeadline) {
        wake.it_value.tv_sec = static_cast<time_t>(deadline / 1'000'000'000);
        wake.it_value.tv_nsec = static_cast<long>(deadline % 1'000'000'000);
        if (wake.it_value.tv_sec == 0 && wake.it_value.tv_nsec == 0)
            wake.it_value.tv_nsec = 1;  // zero would mean no wake-up at all
    }
    timerfd_settime(wake_descriptor_, TFD_TIMER_ABSTIME, &wake, nullptr);
}

void Toolkit::Post(std::function<void()> task)
{
    QMetaObject::invokeMethod(qt_.get(), std::move(task), Qt::QueuedConnection);
}

void Toolkit::RunLoop() { loop_status_ = QApplication::exec(); }

void Toolkit::EndLoop() { QCoreApplication::exit(0); }

void Toolkit::ProcessWaiting() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void Toolkit::WaitAndProcess() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

} // namespace platform::qt
