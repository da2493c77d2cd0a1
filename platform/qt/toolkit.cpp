// Qt started for the program: the toolkit's application object, what it
// says when it cannot start, the program's icon, the desktop's colours, the
// message box, and the event loop with its wake-up for the timers: one
// kernel timer with nanosecond deadlines, which wakes the loop through a
// file descriptor (Qt's own timers wait in whole milliseconds, so a 10 ms
// one of theirs mostly ticks after 10.2 ms and now and then early to catch
// up; a game tick should be even).

#include "platform/qt/toolkit.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QIcon>
#include <QMetaObject>
#include <QPalette>
#include <QtGlobal>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/qt/message_dialog.h"
#include "platform/qt/title_bar.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

namespace qt {

namespace {

// What the toolkit said while it started; replayed once it is up.
struct StartupMessage {
    QtMsgType type;
    QString text;
};
std::vector<StartupMessage>* startup_messages = nullptr;

// While the toolkit starts, its complaints are held back. If it cannot start
// (no display), one plain line says why instead of a page of plugin advice
// and an abort.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtFatalMsg) {
        startup_messages->push_back({type, text});
        return;
    }
    std::string reason = "the window system did not start";
    const char* display = std::getenv("DISPLAY");
    if ((display == nullptr || *display == '\0') && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        reason = "no display (DISPLAY is not set)";
    } else {
        for (const StartupMessage& message : *startup_messages) {
            if (message.type == QtWarningMsg || message.type == QtCriticalMsg) {
                reason = message.text.toStdString();
                break;
            }
        }
    }
    port::report::CannotOpenAWindow(reason);
}

// The program's icon, for its windows and its taskbar entry: every picture
// the program carries among its resources under ":/icon", one per size. A
// program that carries none keeps the window system's default.
QIcon ProgramIcon()
{
    QIcon icon;
    QDirIterator pictures(":/icon", {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
    while (pictures.hasNext())
        icon.addFile(pictures.next());
    return icon;
}

// The toolkit's application object, which tells the core when the desktop's
// colours change (a new theme, light to dark).
class QtApplication final : public QApplication {
public:
    QtApplication(int& argc, char** argv, Application& application) : QApplication(argc, argv), application_(application)
    {
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ApplicationPaletteChange)
            port::report::ThemeChanged(application_);
        return QApplication::event(event);
    }

private:
    Application& application_;
};

} // namespace

QFont ToQFont(const Font& font)
{
    QFont result;
    result.setFamilies({ToQString(font.Name), QStringLiteral("Liberation Sans")});
    result.setStyleHint(QFont::SansSerif);  // the last resort
    result.setHintingPreference(QFont::PreferFullHinting);
    result.setPixelSize(font.Height);
    result.setBold(font.Bold);
    return result;
}

Toolkit::Toolkit(Application& application, const char* program_path) : port::Toolkit(application)
{
    program_ = program_path != nullptr ? program_path : "tela";
    argv_[0] = program_.data();

    // On X11 the toolkit hands each repaint to the server through shared
    // memory and then waits for the server to say it is done with it: an
    // event that wakes the toolkit's X reader thread and then the loop. The
    // window's face and the box are all it paints itself.
    qputenv("QT_XCB_NO_MITSHM", "1");

    std::vector<StartupMessage> held_back;
    startup_messages = &held_back;
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessageHandler);
    qt_ = std::make_unique<QtApplication>(argc_, argv_, application);
    qInstallMessageHandler(previous);
    startup_messages = nullptr;
    for (const StartupMessage& message : held_back)
        qt_message_output(message.type, QMessageLogContext(), message.text);
    DecideOnTitleBars();

    // The program ends through Terminate alone, so that closing the window
    // and the end of a game take the same road.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ProgramIcon());

    wake_descriptor_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (wake_descriptor_ < 0) {
        std::perror("timerfd_create");
        std::exit(1);
    }
    wake_ = std::make_unique<QSocketNotifier>(wake_descriptor_, QSocketNotifier::Read);
    QObject::connect(wake_.get(), &QSocketNotifier::activated, [this] {
        std::uint64_t expirations = 0;
        if (::read(wake_descriptor_, &expirations, sizeof expirations) == sizeof expirations)
            port::report::TimersDue(App());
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

// Qt's exit() ends every loop it runs, the nested ones and then the outer.
void Toolkit::RunLoop() { loop_status_ = QApplication::exec(); }
void Toolkit::EndLoop() { QCoreApplication::exit(0); }

void Toolkit::ProcessWaiting() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void Toolkit::WaitAndProcess() { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

std::uint32_t Toolkit::SystemColor(Color::Role role)
{
    const QPalette palette = QGuiApplication::palette();
    switch (role) {
    case Color::Role::ButtonFace:
        return palette.color(QPalette::Button).rgb();
    case Color::Role::WindowText:
        return palette.color(QPalette::WindowText).rgb();
    case Color::Role::Shadow:
        return palette.color(QPalette::Dark).rgb();
    case Color::Role::Highlight:
        return palette.color(QPalette::Light).rgb();
    case Color::Role::DarkShadow:
        return palette.color(QPalette::Shadow).rgb();
    case Color::Role::Light:
        return palette.color(QPalette::Midlight).rgb();
    case Color::Role::Fixed:
        break;
    }
    return 0xff000000u;
}

void Toolkit::ShowMessageBox(port::Window* owner, std::string_view text, std::string_view caption, bool error_sign)
{
    MessageDialog box(owner != nullptr ? WidgetOf(*owner) : nullptr, ToQString(text), ToQString(caption), error_sign);
    box.exec();
}

} // namespace qt

std::unique_ptr<port::Toolkit> port::StartToolkit(Application& application, const char* program_path)
{
    return std::make_unique<qt::Toolkit>(application, program_path);
}

} // namespace platform
