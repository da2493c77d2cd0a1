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

WaylandCompositor::WaylandCompositor()
    : user_(geteuid()), group_(getegid()), runtime_(QDir::tempPath() + "/tela-wayland-XXXXXX")
{
    if (!runtime_.isValid())
        throw std::runtime_error("no runtime directory for the Wayland desktop: " + runtime_.errorString().toStdString());
    // sway and KWin would run as root, but a desktop's user is an ordinary one.
    if (user_ == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (nobody == nullptr)
            throw std::runtime_error("no user nobody to run the Wayland desktop as");
        user_ = nobody->pw_uid;
        group_ = nobody->pw_gid;
        if (chown(QFile::encodeName(runtime_.path()).constData(), user_, group_) != 0)
            throw std::runtime_error("cannot give the runtime directory to nobody");
    }
}

QProcessEnvironment WaylandCompositor::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME",
                             "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "SWAYSOCK",
                             "WAYLAND_DISPLAY"})
        environment.remove(name);
    environment.insert("HOME", runtime_.path());
    environment.insert("XDG_RUNTIME_DIR", runtime_.path());
    if (!socket_.isEmpty())
        environment.insert("WAYLAND_DISPLAY", socket_);
    AddEnvironment(environment);
    return environment;
}

std::function<void()> WaylandCompositor::ChildSetup() const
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

std::string WaylandCompositor::Said(const QString& file) const
{
    QFile log(runtime_.filePath(file));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(log.readAll()).trimmed().toStdString();
}

WaylandDesktop::WaylandDesktop()
{
    QFile config(runtime_.filePath("sway.config"));
    if (!config.open(QIODevice::WriteOnly) || config.write(QString(kConfig).arg(kCompositorReady).toUtf8()) < 0)
        throw std::runtime_error("cannot write sway's configuration");
    config.close();

    // What sway says goes to a file: nothing reads its output meanwhile.
    compositor_ = Start("sh", {"-c", R"(exec sway --config "$0" 2>"$1")", config.fileName(),
                               runtime_.filePath("sway.log")});
    if (compositor_->state() != QProcess::Running)
        throw std::runtime_error("sway does not start; is it installed?");
    const QByteArray said = ReadUntilSaid(*compositor_, kCompositorReady, 30000);
    if (!said.contains(kCompositorReady) || compositor_->state() != QProcess::Running)
        throw std::runtime_error("sway did not start within 30 s: " + Said("sway.log"));
    // Its sockets, in the runtime directory that is the desktop's alone.
    const QDir runtime(runtime_.path());
    socket_ = WlrootsSocket();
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

namespace {

// A screen of wlroots' drawn in memory, by the processor, with no input
// devices.
void AddHeadlessWlroots(QProcessEnvironment& environment)
{
    environment.insert("WLR_BACKENDS", "headless");
    environment.insert("WLR_RENDERER", "pixman");
    environment.insert("WLR_LIBINPUT_NO_DEVICES", "1");
}

} // namespace

void WaylandDesktop::AddEnvironment(QProcessEnvironment& environment) const
{
    AddHeadlessWlroots(environment);
    if (!ipc_socket_.isEmpty())
        environment.insert("SWAYSOCK", ipc_socket_);
}

QImage WaylandCompositor::WlrootsScreenshot() const
{
    auto process = Start("grim", {"-t", "png", "-"});
    process->waitForFinished(10000);
    return QImage::fromData(process->readAllStandardOutput(), "PNG");
}

QString WaylandCompositor::WlrootsSocket() const
{
    const QDir runtime(runtime_.path());
    return runtime.entryList({"wayland-*"}, QDir::System).filter(QRegularExpression("^wayland-\\d+$")).value(0);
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

KioskDesktop::KioskDesktop(const Launch& program)
{
    Launch kiosk = program;
    kiosk.program = "sh";
    kiosk.arguments = QStringList{"-c", R"(exec cage -- "$@" 2>"$0")", runtime_.filePath("cage.log"), program.program} +
                      program.arguments;
    compositor_ = Start(kiosk);
    if (compositor_->state() != QProcess::Running)
        throw std::runtime_error("cage does not start; is it installed?");
    if (!WaitUntil([&] { return !(socket_ = WlrootsSocket()).isEmpty() || compositor_->state() != QProcess::Running; },
                   30000) ||
        socket_.isEmpty())
        throw std::runtime_error("cage made no socket within 30 s: " + Said("cage.log"));
}

void KioskDesktop::AddEnvironment(QProcessEnvironment& environment) const { AddHeadlessWlroots(environment); }

WestonDesktop::WestonDesktop()
{
    // --debug lets weston's own screenshooter take pictures of the screen.
    compositor_ = Start("sh", {"-c",
                               R"(exec weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 )"
                               R"(--debug --socket=wayland-tela 2>"$0" >&2)",
                               runtime_.filePath("weston.log")});
    if (compositor_->state() != QProcess::Running)
        throw std::runtime_error("weston does not start; is it installed?");
    if (!WaitUntil([&] { return QFile::exists(runtime_.filePath("wayland-tela")) ||
                                compositor_->state() != QProcess::Running; },
                   30000) ||
        compositor_->state() != QProcess::Running)
        throw std::runtime_error("weston made no socket within 30 s: " + Said("weston.log"));
    socket_ = "wayland-tela";
}

QImage WestonDesktop::Screenshot() const
{
    // The screenshooter writes its picture to a new file where it runs.
    QDir runtime(runtime_.path());
    auto process = Start("sh", {"-c", R"(cd "$0" && exec weston-screenshooter)", runtime.path()});
    process->waitForFinished(10000);
    QImage screen;
    for (const QString& file : runtime.entryList({"wayland-screenshot-*.png"}, QDir::Files)) {
        screen.load(runtime.filePath(file));
        runtime.remove(file);
    }
    return screen;
}

QStringList ScreenOnly::FindWindows(const QString& /*name*/, bool /*only_visible*/) const
{
    throw std::logic_error("this desktop names no windows");
}

QRect ScreenOnly::ClientRect(const QString& /*window*/) const
{
    throw std::logic_error("this desktop names no windows");
}

void ScreenOnly::TypeInto(const QString& /*window*/, const QString& /*text*/) const
{
    throw std::logic_error("the tests on this desktop type nothing");
}

void ScreenOnly::KeysInto(const QString& /*window*/, const QStringList& /*keys*/) const
{
    throw std::logic_error("the tests on this desktop type nothing");
}

KWinDesktop::KWinDesktop()
{
    // Debian's kwin_wayland carries a file capability (to raise its own
    // limits), which a container may refuse to grant, and then it does not
    // start at all; a plain copy runs.
    const QString kwin = runtime_.filePath("kwin_wayland");
    if (!QFile::copy("/usr/bin/kwin_wayland", kwin))
        throw std::runtime_error("no /usr/bin/kwin_wayland to copy; is kwin-wayland installed?");

    // A session bus of the desktop's own, which KWin's scripting is reached on.
    bus_ = Start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    const QByteArray address = ReadUntilSaid(*bus_);
    if (!address.contains('\n'))
        throw std::runtime_error("no session bus within 10 s; is dbus-daemon installed?");
    bus_address_ = QString::fromLocal8Bit(address.trimmed());

    compositor_ = Start("sh", {"-c",
                               R"(exec "$0" --virtual --width 1024 --height 768 --no-lockscreen --no-global-shortcuts )"
                               R"(--socket wayland-tela 2>"$1")",
                               kwin, runtime_.filePath("kwin.log")});
    // KWin takes its bus name and makes its socket before it manages
    // windows; it answers a script once it does.
    const auto ready = [&] {
        return Script("say('ready')").contains("ready") || compositor_->state() != QProcess::Running;
    };
    if (!WaitUntil(ready, 30000, 100) || compositor_->state() != QProcess::Running)
        throw std::runtime_error("KWin did not start within 30 s: " + Said("kwin.log"));
    socket_ = "wayland-tela";
}

void KWinDesktop::AddEnvironment(QProcessEnvironment& environment) const
{
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus_address_);
    // Scripts and typing from programs that are not KDE's own.
    environment.insert("KWIN_WAYLAND_NO_PERMISSION_CHECKS", "1");
    // Composited by the processor, as no graphics card is there.
    environment.insert("KWIN_COMPOSE", "Q");
}

QStringList KWinDesktop::Script(const QString& body, const QString& window) const
{
    // Each script is loaded under a name of its own, run, and unloaded; what
    // it prints goes to KWin's log, each line marked as this script's.
    static int scripts = 0;
    const QString name = QString("tela%1").arg(++scripts);
    const QString mark = name + ": ";
    QFile file(runtime_.filePath(name + ".js"));
    const QString script = QString(R"(
const window = workspace.clientList().find(w => w.internalId.toString() == "%1") || null;
const say = text => print("%2" + text);
%3
say("done");
)")
                               .arg(window, mark, body);
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0)
        return {};
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);

    const QStringList bus = {"--session", "--print-reply", "--dest=org.kde.KWin"};
    const QString loaded = Run("dbus-send", bus + QStringList{"/Scripting", "org.kde.kwin.Scripting.loadScript",
                                                              "string:" + file.fileName(), "string:" + name});
    const QString id = QRegularExpression(R"(int32 (\d+))").match(loaded).captured(1);
    if (id.isEmpty())
        return {};
    Run("dbus-send", bus + QStringList{"/" + id, "org.kde.kwin.Script.run"});
    QStringList said;
    WaitUntil(
        [&] {
            said.clear();
            QFile log(runtime_.filePath("kwin.log"));
            if (!log.open(QIODevice::ReadOnly))
                return false;
            for (const QString& line : QString::fromUtf8(log.readAll()).split('\n')) {
                if (line.contains(mark))
                    said << line.section(mark, 1);
            }
            return said.contains("done");
        },
        5000, 10);
    Run("dbus-send", bus + QStringList{"/Scripting", "org.kde.kwin.Scripting.unloadScript", "string:" + name});
    said.removeAll("done");
    return said;
}

QList<QJsonObject> KWinDesktop::Windows() const
{
    QList<QJsonObject> windows;
    const QStringList said = Script(R"(
for (const w of workspace.clientList())
    say(JSON.stringify({id: w.internalId.toString(), caption: w.caption, shown: !w.minimized && !w.hidden,
                        client: w.bufferGeometry, maximise: w.maximizable, resize: w.resizeable,
                        minimise: w.minimizable, close: w.closeable, least: w.minSize, greatest: w.maxSize}));
)");
    for (const QString& line : said)
        windows << QJsonDocument::fromJson(line.toUtf8()).object();
    return windows;
}

QStringList KWinDesktop::FindWindows(const QString& name, bool only_visible) const
{
    QStringList found;
    for (const QJsonObject& window : Windows()) {
        if (window["caption"].toString() == name && (!only_visible || window["shown"].toBool()))
            found << window["id"].toString();
    }
    return found;
}

namespace {

QSize SizeOf(const QJsonValue& size) { return QSize(size["width"].toInt(), size["height"].toInt()); }

} // namespace

QRect KWinDesktop::ClientRect(const QString& window) const
{
    for (const QJsonObject& found : Windows()) {
        if (found["id"].toString() == window) {
            const QJsonObject client = found["client"].toObject();
            return QRect(client["x"].toInt(), client["y"].toInt(), client["width"].toInt(), client["height"].toInt());
        }
    }
    return {};
}

KWinDesktop::Offers KWinDesktop::WhatItOffers(const QString& window) const
{
    for (const QJsonObject& found : Windows()) {
        if (found["id"].toString() == window)
            return {found["maximise"].toBool(), found["resize"].toBool(), found["minimise"].toBool(),
                    found["close"].toBool(),    SizeOf(found["least"]),   SizeOf(found["greatest"])};
    }
    return {};
}

void KWinDesktop::Maximise(const QString& window) const
{
    Script("if (window) window.setMaximize(true, true);", window);
}

void KWinDesktop::Close(const QString& window) const { Script("if (window) window.closeWindow();", window); }

void KWinDesktop::TypeInto(const QString& /*window*/, const QString& /*text*/) const
{
    throw std::logic_error("the tests on KWin type nothing");
}

void KWinDesktop::KeysInto(const QString& /*window*/, const QStringList& /*keys*/) const
{
    throw std::logic_error("the tests on KWin type nothing");
}

} // namespace e2e
