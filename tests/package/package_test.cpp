// The Debian package as a player gets it: made by CPack from this build,
// installed with dpkg, its files where a desktop looks for them, the
// installed game started from the menu's command line, then removed again.
// And made by the package command from one commit in two places, the same
// to the byte.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <set>

#include "tests/e2e/desktop.h"

namespace {

struct Result {
    int status = -1;
    QString output;
};

Result RunCommand(const QString& program, const QStringList& arguments, int timeout_ms = 120000,
                  const QString& directory = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(directory);
    process.start(program, arguments);
    if (!process.waitForFinished(timeout_ms)) {
        process.kill();
        process.waitForFinished();
        return {-1, "timed out: " + program};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

bool Installed(const QString& package)
{
    return RunCommand("dpkg-query", {"-W", "-f=${Status}", package}).output.contains("install ok installed");
}

// Whether dpkg is installing or removing something: its lock is held.
bool DpkgAtWork()
{
    const int lock = ::open("/var/lib/dpkg/lock", O_RDONLY);
    if (lock < 0)
        return false;
    struct flock query = {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    const bool held = ::fcntl(lock, F_GETLK, &query) == 0 && query.l_type != F_UNLCK;
    ::close(lock);
    return held;
}

// The command of a launcher's Exec line, without its arguments.
QString LauncherCommand(const QString& desktop_file)
{
    QFile file(desktop_file);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.startsWith("Exec="))
            return line.mid(5).section(' ', 0, 0);
    }
    return {};
}

// The PATH a user's login gives on this system (login(1) takes it from
// login.defs), where a desktop session looks for a launcher's command.
QString LoginPath()
{
    QFile defaults("/etc/login.defs");
    if (defaults.open(QIODevice::ReadOnly)) {
        for (const QString& line : QString::fromUtf8(defaults.readAll()).split('\n')) {
            const QStringList fields = line.simplified().split(' ');
            if (fields.size() == 2 && fields[0] == "ENV_PATH" && fields[1].startsWith("PATH="))
                return fields[1].mid(5);
        }
    }
    return "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games";
}

QString FindOnPath(const QString& command, const QString& path)
{
    if (command.contains('/'))
        return QFileInfo(command).isExecutable() ? command : QString();
    for (const QString& folder : path.split(':', Qt::SkipEmptyParts)) {
        const QFileInfo candidate(folder + "/" + command);
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.filePath();
    }
    return {};
}

// Makes the Debian package of this build in `out`; its path, or empty (and
// a failure).
QString MakePackage(const QTemporaryDir& out)
{
    if (!out.isValid()) {
        ADD_FAILURE() << "no folder for the package";
        return {};
    }
    const Result made = RunCommand("cpack", {"-G", "DEB", "--config", TELA_BINARY_DIR "/CPackConfig.cmake", "-B",
                                             out.path()});
    const QStringList debs = QDir(out.path()).entryList({"tela_*.deb"});
    if (made.status != 0 || debs.size() != 1) {
        ADD_FAILURE() << made.output.toStdString();
        return {};
    }
    return out.filePath(debs.front());
}

// Says that this test installed tela, from just before it installs the
// package until it has removed it again. A run cut short (interrupted, or
// killed at its time limit) leaves it behind, and the next run removes the
// package that run left installed.
constexpr char kInstalledByTheTest[] = "/var/tmp/tela-package-test.installed";

// The package is installed for the test and removed after it, whatever the
// test found.
class InstalledPackage {
public:
    explicit InstalledPackage(const QString& deb)
    {
        QFile note(kInstalledByTheTest);
        if (!note.open(QIODevice::WriteOnly) || note.write(TELA_BINARY_DIR "\n") < 0 || !note.flush())
            ADD_FAILURE() << "cannot write " << kInstalledByTheTest;
        result_ = RunCommand("dpkg", {"-i", deb});
    }
    ~InstalledPackage()
    {
        RunCommand("dpkg", {"-r", "tela"});
        if (!Installed("tela"))
            QFile::remove(kInstalledByTheTest);
    }

    const Result& Installation() const { return result_; }

private:
    Result result_;
};

// Removes the package that a run of the test cut short left installed;
// whether there was one to remove.
bool RemoveWhatARunCutShortLeft()
{
    if (!QFile::exists(kInstalledByTheTest))
        return false;
    const bool left = Installed("tela");
    if (left) {
        const Result removed = RunCommand("dpkg", {"-r", "tela"});
        EXPECT_EQ(removed.status, 0) << removed.output.toStdString();
    }
    if (!Installed("tela"))
        QFile::remove(kInstalledByTheTest);
    return left;
}

constexpr char kInstallTest[] = "Package.InstallsTheGameItsLauncherIconsAndMetainfoStartsAndRemovesCleanly";

TEST(Package, InstallsTheGameItsLauncherIconsAndMetainfoStartsAndRemovesCleanly)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "not run: installing a package needs root, and these tests run as uid " << geteuid();
    if (RemoveWhatARunCutShortLeft())
        std::cout << "removed the tela package that a run of this test cut short had left installed\n";
    if (Installed("tela"))
        GTEST_SKIP() << "not run: a tela package that this test did not install is here; the test leaves it alone";

    QTemporaryDir out;
    const QString deb = MakePackage(out);
    ASSERT_FALSE(deb.isEmpty());

    // Its dependencies are the packages of the libraries the game links, and
    // the labels' font.
    const QString depends = RunCommand("dpkg-deb", {"-f", deb, "Depends"}).output;
    for (const char* library :
         {"libqt6widgets6", "libqt6gui6", "libqt6core6", "libstdc++6", "libc6", "fonts-liberation2 | fonts-liberation"})
        EXPECT_TRUE(depends.contains(library)) << library << " missing from: " << depends.toStdString();
    // On a Wayland desktop it plays through Qt's own Wayland platform.
    EXPECT_EQ(RunCommand("dpkg-deb", {"-f", deb, "Recommends"}).output.trimmed(), "qt6-wayland");
    EXPECT_EQ(RunCommand("dpkg-deb", {"-f", deb, "Version"}).output.trimmed(), TELA_VERSION);

    {
        const InstalledPackage package(deb);
        ASSERT_EQ(package.Installation().status, 0) << package.Installation().output.toStdString();

        std::set<QString> files;
        for (const QString& path : RunCommand("dpkg", {"-L", "tela"}).output.split('\n', Qt::SkipEmptyParts)) {
            if (QFileInfo(path).isFile())
                files.insert(path);
        }
        std::set<QString> expected = {"/usr/games/tela",
                                      "/usr/share/applications/tela.desktop",
                                      "/usr/share/metainfo/tela.metainfo.xml",
                                      "/usr/share/icons/hicolor/scalable/apps/tela.svg",
                                      "/usr/share/man/man6/tela.6.gz",
                                      "/usr/share/doc/tela/copyright",
                                      "/usr/share/doc/tela/changelog.gz"};
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            expected.insert(QString("/usr/share/icons/hicolor/%1x%1/apps/tela.png").arg(size));
        EXPECT_EQ(files, expected);
        EXPECT_TRUE(QFileInfo("/usr/games/tela").isExecutable());

        const Result desktop_file = RunCommand("desktop-file-validate", {"/usr/share/applications/tela.desktop"});
        EXPECT_EQ(desktop_file.status, 0) << desktop_file.output.toStdString();
        const Result manual = RunCommand("man", {"-P", "cat", "6", "tela"});
        EXPECT_EQ(manual.status, 0) << manual.output.toStdString();
        EXPECT_TRUE(manual.output.contains("steer the red car")) << manual.output.toStdString();

        // The launcher's command, as the menu runs it: found on the PATH a
        // user's login gives.
        const QString command = LauncherCommand("/usr/share/applications/tela.desktop");
        const QString program = FindOnPath(command, LoginPath());
        ASSERT_FALSE(program.isEmpty()) << command.toStdString() << " is not on " << LoginPath().toStdString();
        e2e::Desktop desktop;
        e2e::Game game(desktop, {.program = program});
        const QString window = game.WaitForWindow();
        ASSERT_FALSE(window.isEmpty()) << game.Stderr().toStdString();
        EXPECT_EQ(desktop.ClientRect(window).size(), QSize(378, 560));
        EXPECT_FALSE(desktop.WindowIcons(window).empty());
        desktop.KeysInto(window, {"alt+F4"});
        ASSERT_TRUE(game.WaitForExit(5000));
        EXPECT_FALSE(game.Crashed());
        EXPECT_EQ(game.ExitCode(), 0);
    }

    EXPECT_FALSE(Installed("tela"));
    EXPECT_FALSE(QFile::exists("/usr/games/tela"));
    EXPECT_FALSE(QFile::exists("/usr/share/applications/tela.desktop"));
    EXPECT_FALSE(QFile::exists("/usr/share/doc/tela"));
}

// A run cut short once the package is installed (killed, as at its time
// limit) leaves it installed, and the next run removes it and tests as
// usual, skipping nothing.
TEST(Package, WhatARunCutShortInstalledTheNextRunRemoves)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "not run: installing a package needs root, and these tests run as uid " << geteuid();
    RemoveWhatARunCutShortLeft();
    if (Installed("tela"))
        GTEST_SKIP() << "not run: a tela package that this test did not install is here; the test leaves it alone";
    const QString self = QFileInfo("/proc/self/exe").symLinkTarget();
    const QStringList arguments = {QString("--gtest_filter=") + kInstallTest};

    QProcess cut_short;
    cut_short.setProcessChannelMode(QProcess::MergedChannels);
    cut_short.start(self, arguments);
    const bool installed = e2e::WaitUntil([&] {
        return (Installed("tela") && !DpkgAtWork()) || cut_short.state() == QProcess::NotRunning ||
               cut_short.waitForFinished(1);
    }, 600000, 200);
    if (cut_short.state() != QProcess::NotRunning && cut_short.processId() > 0) {
        ::kill(static_cast<pid_t>(cut_short.processId()), SIGKILL);
        cut_short.waitForFinished(30000);
    }
    ASSERT_TRUE(installed && Installed("tela")) << "the first run ended before it had installed the package:\n"
                                                << cut_short.readAll().replace("SKIPPED", "skipped").toStdString();

    const Result next = RunCommand(self, arguments, 600000);
    // Quoted so that ctest does not take the next run's skip for this test's.
    const std::string said = QString(next.output).replace("[  SKIPPED ]", "[ skipped ]").toStdString();
    EXPECT_EQ(next.status, 0) << said;
    EXPECT_FALSE(next.output.contains("SKIPPED")) << said;
    EXPECT_TRUE(next.output.contains("removed the tela package")) << said;
    EXPECT_FALSE(Installed("tela"));
    EXPECT_FALSE(QFile::exists(kInstalledByTheTest));
}

// Debian's package checker has no error or warning for the package, but for
// what it may say of the maintainer's address while the project has no
// public home to give one at.
TEST(Package, LintianFindsNothingButTheMaintainersAddress)
{
    QTemporaryDir out;
    const QString deb = MakePackage(out);
    ASSERT_FALSE(deb.isEmpty());
    const QString maintainer = RunCommand("dpkg-deb", {"-f", deb, "Maintainer"}).output.trimmed();
    const QString address = maintainer.section('<', 1).section('>', 0, 0);

    QStringList arguments = {"--fail-on", "none", "--no-cfg", deb};
    if (geteuid() == 0)
        arguments.prepend("--allow-root");
    const Result checked = RunCommand("lintian", arguments, 600000);
    ASSERT_EQ(checked.status, 0) << checked.output.toStdString();
    QStringList findings;
    for (const QString& line : checked.output.split('\n', Qt::SkipEmptyParts)) {
        const bool error_or_warning = line.startsWith("E: ") || line.startsWith("W: ");
        if (error_or_warning && (address.isEmpty() || !line.contains(address)))
            findings << line;
    }
    EXPECT_TRUE(findings.isEmpty()) << "maintainer: " << maintainer.toStdString() << "\n"
                                    << findings.join('\n').toStdString();
}

// A fresh clone of this source tree at `path`, with the changes not yet
// committed applied on top, so that what is tested is what is here.
Result CloneSources(const QString& path)
{
    Result cloned = RunCommand("git", {"clone", "--quiet", "--no-hardlinks", TELA_SOURCE_DIR, path});
    if (cloned.status != 0)
        return cloned;
    const Result changes = RunCommand("git", {"-C", TELA_SOURCE_DIR, "diff", "HEAD", "--binary", "--output",
                                              path + ".diff"});
    if (changes.status != 0 || QFileInfo(path + ".diff").size() == 0)
        return changes;
    return RunCommand("git", {"apply", path + ".diff"}, 120000, path);
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Package, OneCommitBuiltInTwoFoldersGivesTheSameBytes)
{
    if (RunCommand("git", {"-C", TELA_SOURCE_DIR, "rev-parse", "HEAD"}).status != 0)
        GTEST_SKIP() << "the sources are not a git checkout, so there is no commit to take the date from";

    // Two checkouts at different paths, whose files also carry different
    // times, as clones made on two machines on two days would.
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString first = out.filePath("first/tela");
    const QString second = out.filePath("elsewhere/a/longer/path/tela-sources");
    for (const QString& checkout : {first, second}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(checkout).path()));
        const Result cloned = CloneSources(checkout);
        ASSERT_EQ(cloned.status, 0) << cloned.output.toStdString();
    }
    const Result touched = RunCommand("find", {second, "-path", "*/.git", "-prune", "-o", "-exec", "touch", "-d",
                                               "2001-02-03 04:05:06", "{}", "+"});
    ASSERT_EQ(touched.status, 0) << touched.output.toStdString();

    QStringList debs;
    for (const QString& checkout : {first, second}) {
        const Result made = RunCommand(checkout + "/scripts/package", {}, 900000, checkout);
        ASSERT_EQ(made.status, 0) << made.output.toStdString();
        const QStringList found = QDir(checkout + "/build/release").entryList({"tela_*.deb"});
        ASSERT_EQ(found.size(), 1) << made.output.toStdString();
        debs << checkout + "/build/release/" + found.front();
    }

    EXPECT_EQ(QFileInfo(debs[0]).fileName(), QFileInfo(debs[1]).fileName());
    const QByteArray program = Contents(first + "/build/release/tela");
    ASSERT_FALSE(program.isEmpty());
    EXPECT_TRUE(program == Contents(second + "/build/release/tela")) << "the two programs differ";
    const QByteArray deb = Contents(debs[0]);
    ASSERT_FALSE(deb.isEmpty());
    EXPECT_TRUE(deb == Contents(debs[1])) << "the two packages differ";
}

} // namespace
