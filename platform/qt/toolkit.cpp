// Qt started for the program: the toolkit's application object, what it
// says when it cannot start, the program's icon, the desktop's colours and
// the message box.

#include "platform/qt/toolkit.h"

#include <QDirIterator>
#include <QIcon>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/qt/message_dialog.h"
#include "platform/qt/qt_support.h"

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
    std::fprintf(stderr, "%s: cannot open a window: %s\n", qPrintable(QCoreApplication::applicationName()),
                 reason.c_str());
    std::fflush(stderr);
    std::_Exit(1);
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

// The toolkit's application object. Qt tells a change of the desktop's
// colours (a new theme, light to dark) only to itself and to the widgets that
// keep the colours they inherit; the layer's windows set colours of their
// own, so it passes the news on to them.
class QtApplication final : public QApplication {
public:
    using QApplication::QApplication;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ApplicationPaletteChange) {
            for (QWidget* window : topLevelWidgets())
                sendEvent(window, event);
        }
        return QApplication::event(event);
    }
};

} // namespace

Toolkit::Toolkit(Application& application, const char* program_path) : port::Toolkit(application)
{
    program_ = program_path != nullptr ? program_path : "tela";
    argv_[0] = program_.data();

    // On X11 the toolkit hands each repaint to the server through shared
    // memory and then waits for the server to say it is done with it: an
    // event that wakes the toolkit's X reader thread and then the loop,
    // three wakeups more on every tick. A tick repaints about a hundred
    // cells, some 25 KB, which the X connection itself carries for less.
    qputenv("QT_XCB_NO_MITSHM", "1");

    std::vector<StartupMessage> held_back;
    startup_messages = &held_back;
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessageHandler);
    qt_ = std::make_unique<QtApplication>(argc_, argv_);
    qInstallMessageHandler(previous);
    startup_messages = nullptr;
    for (const StartupMessage& message : held_back)
        qt_message_output(message.type, QMessageLogContext(), message.text);

    // The program ends through Terminate alone, so that closing the window
    // and the end of a game take the same road.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ProgramIcon());
    StartTheWakeUp();
}

std::string Toolkit::Title() const { return QCoreApplication::applicationName().toStdString(); }

std::uint32_t Toolkit::SystemColor(Color::Role role) { return ToQColor(Color{0, 0, 0, role}).rgb(); }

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
