#include "tests/e2e/wayland_desktop.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <stdexcept>

namespace e2e {

namespace {

// What the compositor's start-up command prints once sway manages windows.
constexpr char kCompositorReady[] = "sway manages windows";

// sway as it comes, which floats a window at its own size only when that is
// the one size the window takes, and tiles the others. No X server: the
// game talks Wayland.
constexpr char kConfig[] = R"(xwayland disable
exec echo %1
)";

// Every window in sway's tree (the containers of a program's surface), its
// floating ones too.
void CollectWindows(const QJsonObject& node, QList<QJsonObject>& windows)
{
    if (node.contains("pid"))
        windows << node;
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node[children].toArray())
            CollectWindows(child.toObject(), windows);
    }
}

} // namespace

WaylandDesktop::WaylandDesktop()
    : user_(geteuid()), group_(getegid()), runtime_(QDir::tempPath() + "/tela-wayland-XXXXXX")
{
    if (!runtime_.isValid())
        throw std::runtime_error("no runtime directory for the Wayland desktop: " + runtime_.errorString().toStdString());
    // sway would run as root, but a desktop's user is an ordinary one.
    if (user_ == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (nobody == nullptr)
            throw std::runtime_error("no user nobody to run the Wayland desktop as");
        user_ = nobody->pw_uid;
        group_ = nobody->pw_gid;
        if (chown(QFile::encodeName(runtime_.path()).constData(), user_, group_) != 0)
            throw std::runtime_error("cannot give the runtime directory to nobody");
    }
    QFile config(runtime_.filePath("sway.config"));
    if (!config.open(QIODevice::WriteOnly) || config.write(QString(kConfig).arg(kCompositorReady).toUtf8()) < 0)
        throw std::runtime_error("cannot write sway's configuration");
    config.close();

    // What sway says goes to a file: nothing reads its output meanwhile.
    compositor_ = Start("sh", {"-c", R"(exec sway --config "$0" 2>"$1")", config.fileName(),
                               runtime_.filePath("sway.log")});
    if (compositor_->state() != QProcess::Running)
        throw std::runtime_error("sway does not start; is it installed?");
    QByteArray said;
    WaitUntil(
        [&] {
            compositor_->waitForReadyRead(50);
            said += compositor_->readAllStandardOutput();
            return said.contains(kCompositorReady) || compositor_->state() == QProcess::NotRunning;
        },
        30000, 1);
    const auto sways_log = [&] {
        QFile log(runtime_.filePath("sway.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()).trimmed().toStdString()
                                             : std::string();
    };
    if (!said.contains(kCompositorReady) || compositor_->state() != QProcess::Running)
        throw std::runtime_error("sway did not start within 30 s: " + sways_log());
    // Its sockets, in the runtime directory that is the desktop's alone.
    const QDir runtime(runtime_.path());
    socket_ = runtime.entryList({"wayland-*"}, QDir::System).filter(QRegularExpression("^wayland-\\d+$")).value(0);
    ipc_socket_ = runtime.entryList({"sway-ipc.*.sock"}, QDir::System).value(0);
    if (socket_.isEmpty() || ipc_socket_.isEmpty())
        throw std::runtime_error("sway made no sockets: " + runtime.entryList(QDir::AllEntries).join(' ').toStdString());
    ipc_socket_ = runtime.filePath(ipc_socket_);

    // The headless backend has no keyboard, and a desktop without one tells
    // a program so: the game would take a keyboard only once wtype's came,
    // after that keyboard's first key had gone to nobody. wtype's keyboard,
    // held as long as the desktop lasts, is there before the game starts.
    keyboard_ = Start("wtype", {"-s", "86400000"});
    if (!WaitUntil([&] { return Run("swaymsg", {"-r", "-t", "get_inputs"}).contains(R"("type": "keyboard")"); },
                   10000))
        throw std::runtime_error("no keyboard on the Wayland desktop within 10 s; is wtype installed?");
}

QProcessEnvironment WaylandDesktop::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME",
                             "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "SWAYSOCK",
                             "WAYLAND_DISPLAY"})
        environment.remove(name);
    environment.insert("HOME", runtime_.path());
    environment.insert("XDG_RUNTIME_DIR", runtime_.path());
    // A screen drawn in memory, by the processor, with no input devices.
    environment.insert("WLR_BACKENDS", "headless");
    environment.insert("WLR_RENDERER", "pixman");
    environment.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    if (!socket_.isEmpty())
        environment.insert("WAYLAND_DISPLAY", socket_);
    if (!ipc_socket_.isEmpty())
        environment.insert("SWAYSOCK", ipc_socket_);
    return environment;
}

std::function<void()> WaylandDesktop::ChildSetup() const
{
    const uid_t user = user_;
    const gid_t group = group_;
    return [user, group] {
        if (geteuid() != user && (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(user) != 0)) {
            static const char said[] = "cannot become the Wayland desktop's user\n";
            [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, said, sizeof said - 1);
            _exit(127);
        }
        DieWithParent();  // after the change of user, which clears it
    };
}

QImage WaylandDesktop::Screenshot() const
{
    auto process = Start("grim", {"-t", "png", "-"});
    process->waitForFinished(10000);
    return QImage::fromData(process->readAllStandardOutput(), "PNG");
}

QList<QJsonObject> WaylandDesktop::Windows() const
{
    QList<QJsonObject> windows;
    CollectWindows(QJsonDocument::fromJson(Run("swaymsg", {"-r", "-t", "get_tree"}).toUtf8()).object(), windows);
    return windows;
}

QJsonObject WaylandDesktop::Container(const QString& window) const
{
    for (const QJsonObject& container : Windows()) {
        if (QString::number(container["id"].toInteger()) == window)
            return container;
    }
    return {};
}

QStringList WaylandDesktop::FindWindows(const QString& name, bool only_visible) const
{
    QStringList found;
    for (const QJsonObject& container : Windows()) {
        if (container["name"].toString() == name && (!only_visible || container["visible"].toBool()))
            found << QString::number(container["id"].toInteger());
    }
    return found;
}

QRect WaylandDesktop::ClientRect(const QString& window) const
{
    // The container's place on the screen, and the window's inside it.
    const QJsonObject container = Container(window);
    const QJsonObject outer = container["rect"].toObject();
    const QJsonObject inner = container["window_rect"].toObject();
    return QRect(outer["x"].toInt() + inner["x"].toInt(), outer["y"].toInt() + inner["y"].toInt(),
                 inner["width"].toInt(), inner["height"].toInt());
}

void WaylandDesktop::Swaymsg(const QStringList& arguments) const { Run("swaymsg", arguments); }

void WaylandDesktop::TypeInto(const QString& window, const QString& text) const
{
    Swaymsg({QString("[con_id=%1]").arg(window), "focus"});
    Run("wtype", {"-d", "20", "--", text});
}

void WaylandDesktop::KeysInto(const QString& window, const QStringList& keys) const
{
    Swaymsg({QString("[con_id=%1]").arg(window), "focus"});
    QStringList arguments = {"-d", "20"};
    for (const QString& key : keys)
        arguments << "-k" << key;
    Run("wtype", arguments);
}

void WaylandDesktop::Close(const QString& window) const { Swaymsg({QString("[con_id=%1]").arg(window), "kill"}); }

bool WaylandDesktop::Floating(const QString& window) const
{
    return Container(window)["type"].toString() == "floating_con";
}

void WaylandDesktop::Tile(const QString& window) const
{
    Swaymsg({QString("[con_id=%1]").arg(window), "floating", "disable"});
}

} // namespace e2e
