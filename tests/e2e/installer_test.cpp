// The Windows installer and the portable zip, as a Windows player gets them:
// made by CPack from the Windows build, the installer run silently under
// Wine, the installed game started from its Start menu entry and closed, an
// older tela upgraded, installing and uninstalling tried while the game
// runs, then the game uninstalled silently, leaving nothing behind.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/e2e/desktop.h"
#include "tests/e2e/session.h"
#include "tests/e2e/wine.h"

namespace {

using e2e::Desktop;

// Makes a package of the Windows build with CPack's `generator`, in `out`,
// for `version`; its path, or empty (and a failure) where none came.
QString MakePackage(const QString& generator, const QString& out, const QString& version = TELA_VERSION)
{
    QProcess cpack;
    cpack.setProcessChannelMode(QProcess::MergedChannels);
    cpack.start("cpack", {"-G", generator, "-R", version, "--config", TELA_WINDOWS_BUILD "/CPackConfig.cmake", "-B", out});
    if (!cpack.waitForFinished(300000) || cpack.exitCode() != 0) {
        ADD_FAILURE() << "cpack -G " << generator.toStdString() << ": " << cpack.readAll().toStdString();
        return {};
    }
    const QStringList made = QDir(out).entryList({generator == "NSIS" ? "tela-*-win64.exe" : "tela-*-win64.zip"});
    if (made.size() != 1) {
        ADD_FAILURE() << "no package in " << out.toStdString() << ": " << made.join(", ").toStdString();
        return {};
    }
    return out + "/" + made.front();
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether `reg query`'s listing has the value `name` of `type`, matching
// `value` whole.
bool HasValue(const QString& listing, const QString& name, const QString& type, const QString& value)
{
    return listing.contains(QRegularExpression("^\\s+" + name + "\\s+" + type + "\\s+" + value + "\\r?$",
                                               QRegularExpression::MultilineOption));
}

const char kUninstallKey[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char kUninstallEntry[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\tela";
const char kInstalledGame[] = "C:\\Program Files\\tela\\tela.exe";
const char kUninstaller[] = "C:\\Program Files\\tela\\Uninstall.exe";
const char kStartMenuEntry[] = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\tela.lnk";

// The tests' Wine prefix on a desktop of their own, and where the installer
// puts things in it.
class Installer : public ::testing::Test {
protected:
    // Whatever a test found, it leaves no tela installed for the next one.
    void TearDown() override
    {
        if (e2e::StatusInWine(desktop, "wine", {"reg", "query", kUninstallEntry}) == 0)
            e2e::StatusInWine(desktop, "wine", {"reg", "delete", kUninstallEntry, "/f"});
        QDir(folder).removeRecursively();
        QFile::remove(programs + "/tela.lnk");
        QDir(programs + "/tela").removeRecursively();
    }

    QString Installed(const QString& file) const { return folder + "/" + file; }

    // Runs the installer or the uninstaller silently; its exit status.
    int Silently(const QString& program, const QStringList& arguments = {}) const
    {
        return e2e::StatusInWine(desktop, "wine", QStringList{program, "/S"} + arguments);
    }

    // Uninstalls silently, as the installed programs' entry does. The
    // uninstaller goes on from a copy of itself, so that it can remove its
    // own file; its status is the first one's, and it is over once every
    // program of the prefix has ended.
    int Uninstall() const
    {
        const int status = Silently(kUninstaller);
        e2e::RunInWine(desktop, "wineserver", {"-w"});
        return status;
    }

    QString UninstallEntry() const { return e2e::RunInWine(desktop, "wine", {"reg", "query", kUninstallEntry}); }

    // The game as the Start menu starts it: the shell opens the entry's link.
    e2e::Launch FromTheStartMenu() const
    {
        e2e::Launch launch = session.GameLaunch();
        launch.arguments = {"start", "/wait", kStartMenuEntry};
        return launch;
    }

    QTemporaryDir out;
    Desktop desktop;
    const e2e::Session session{desktop};
    const QString drive = e2e::WinePrefix() + "/drive_c";
    const QString folder = drive + "/Program Files/tela";
    const QString programs = drive + "/ProgramData/Microsoft/Windows/Start Menu/Programs";
};

// Starts the game, sees its window and closes it as a player does.
void StartAndClose(const Desktop& desktop, const e2e::Launch& launch)
{
    e2e::Game game(desktop, launch);
    const QString window = game.WaitForWindow();
    ASSERT_FALSE(window.isEmpty()) << game.Stderr().toStdString();
    EXPECT_EQ(desktop.ClientRect(window).size(), QSize(378, 560));
    desktop.KeysInto(window, {"alt+F4"});
    ASSERT_TRUE(game.WaitForExit(10000));
    EXPECT_FALSE(game.Crashed());
    EXPECT_EQ(game.ExitCode(), 0);
}

TEST_F(Installer, InstallsSilentlyForEveryUserStartsFromTheStartMenuAndUninstallsWithoutATrace)
{
    const QString installer = MakePackage("NSIS", out.path());
    ASSERT_FALSE(installer.isEmpty());
    ASSERT_FALSE(QFile::exists(folder)) << "tela is installed in the tests' prefix already";

    ASSERT_EQ(Silently(installer), 0);

    EXPECT_EQ(Contents(Installed("tela.exe")), Contents(TELA_WINDOWS_EXE)) << "the game, under the 64-bit Program Files";
    EXPECT_TRUE(QFile::exists(Installed("Uninstall.exe")));
    EXPECT_EQ(Contents(Installed("LICENSE.txt")), Contents(TELA_SOURCE_DIR "/LICENSE"));
    const QString notices = QString::fromUtf8(Contents(Installed("NOTICES.txt")));
    for (const char* notice : {"GCC RUNTIME LIBRARY EXCEPTION", "mingw-w64-libraries/winpthreads", "mingw-w64-crt"})
        EXPECT_TRUE(notices.contains(notice)) << notice;

    // One Start menu entry, for every user, and nothing else there: the
    // uninstaller is reached from the installed programs.
    EXPECT_TRUE(QFile::exists(programs + "/tela.lnk"));
    EXPECT_FALSE(QFile::exists(programs + "/tela")) << QDir(programs + "/tela").entryList().join(", ").toStdString();

    const QString entry = UninstallEntry();
    struct Value {
        const char* name;
        const char* type;
        const char* value;
    };
    for (const Value& value : {Value{"DisplayName", "REG_SZ", "tela"},
                               Value{"DisplayVersion", "REG_SZ", TELA_VERSION},
                               Value{"DisplayIcon", "REG_SZ", R"(C:\\Program Files\\tela\\tela\.exe)"},
                               Value{"UninstallString", "REG_SZ", R"("C:\\Program Files\\tela\\Uninstall\.exe")"},
                               Value{"NoModify", "REG_DWORD", "0x1"},
                               Value{"NoRepair", "REG_DWORD", "0x1"},
                               Value{"EstimatedSize", "REG_DWORD", "0x[0-9a-f]+"}})
        EXPECT_TRUE(HasValue(entry, value.name, value.type, value.value))
            << value.name << " " << value.type << " " << value.value << " missing from:\n" << entry.toStdString();
    // The size Settings shows, in KiB: at least the program and its notices.
    const QRegularExpressionMatch size =
        QRegularExpression(R"(EstimatedSize\s+REG_DWORD\s+0x([0-9a-f]+))").match(entry);
    const qint64 bytes = QFileInfo(Installed("tela.exe")).size() + QFileInfo(Installed("NOTICES.txt")).size();
    EXPECT_GE(size.captured(1).toLongLong(nullptr, 16), bytes / 1024);

    StartAndClose(desktop, FromTheStartMenu());

    ASSERT_EQ(Uninstall(), 0);
    EXPECT_FALSE(QFile::exists(folder)) << QDir(folder).entryList().join(", ").toStdString();
    EXPECT_FALSE(QFile::exists(programs + "/tela.lnk"));
    EXPECT_THROW(UninstallEntry(), std::runtime_error) << "the entry under installed programs is gone";
}

TEST_F(Installer, WhileTheGameRunsNothingChangesThenAnOlderTelaIsUpgradedToOneEntry)
{
    QTemporaryDir older_out;
    const QString older = MakePackage("NSIS", older_out.path(), "0.9.0");
    const QString installer = MakePackage("NSIS", out.path());
    ASSERT_FALSE(older.isEmpty());
    ASSERT_FALSE(installer.isEmpty());
    ASSERT_FALSE(QFile::exists(folder)) << "tela is installed in the tests' prefix already";

    ASSERT_EQ(Silently(older), 0);
    EXPECT_TRUE(HasValue(UninstallEntry(), "DisplayVersion", "REG_SZ", "0\\.9\\.0"));
    // The older program: this build's with a mark at its end, which Windows
    // ignores, so that an upgrade shows whether it was replaced.
    {
        QFile game(Installed("tela.exe"));
        ASSERT_TRUE(game.open(QIODevice::Append));
        game.write("an older tela");
    }
    const QByteArray older_game = Contents(Installed("tela.exe"));

    {
        e2e::Game game(desktop, FromTheStartMenu());
        const QString window = game.WaitForWindow();
        ASSERT_FALSE(window.isEmpty()) << game.Stderr().toStdString();

        EXPECT_NE(Silently(installer), 0) << "installing over the running game";
        // Where it stands (_?=), the uninstaller's status is its own. It
        // reads its folder from the rest of its command line, unquoted;
        // Wine quotes an argument with a space, so the folder comes in two.
        EXPECT_NE(Silently(kUninstaller, {"_?=C:\\Program", "Files\\tela"}), 0) << "uninstalling the running game";
        EXPECT_EQ(Contents(Installed("tela.exe")), older_game);
        EXPECT_TRUE(QFile::exists(Installed("Uninstall.exe")));
        EXPECT_TRUE(QFile::exists(programs + "/tela.lnk"));
        EXPECT_TRUE(HasValue(UninstallEntry(), "DisplayVersion", "REG_SZ", "0\\.9\\.0"));

        desktop.KeysInto(window, {"alt+F4"});
        ASSERT_TRUE(game.WaitForExit(10000));
        EXPECT_EQ(game.ExitCode(), 0);
    }

    ASSERT_EQ(Silently(installer), 0) << "installing once the game is closed";
    EXPECT_EQ(Contents(Installed("tela.exe")), Contents(TELA_WINDOWS_EXE)) << "the new program";
    EXPECT_TRUE(HasValue(UninstallEntry(), "DisplayVersion", "REG_SZ", TELA_VERSION));
    const QString entries = e2e::RunInWine(desktop, "wine", {"reg", "query", kUninstallKey, "/s"});
    EXPECT_EQ(entries.count(QRegularExpression(R"(^\s+DisplayName\s+REG_SZ\s+tela\r?$)",
                                               QRegularExpression::MultilineOption)),
              1)
        << entries.toStdString();
    StartAndClose(desktop, FromTheStartMenu());

    ASSERT_EQ(Uninstall(), 0);
    EXPECT_FALSE(QFile::exists(folder)) << QDir(folder).entryList().join(", ").toStdString();
    EXPECT_THROW(UninstallEntry(), std::runtime_error);
}

TEST(PortableZip, HoldsTheProgramItsLicenceAndNotices)
{
    QTemporaryDir out;
    const QString zip = MakePackage("ZIP", out.path());
    ASSERT_FALSE(zip.isEmpty());

    QProcess unpack;
    unpack.setWorkingDirectory(out.path());
    unpack.start("cmake", {"-E", "tar", "xf", zip});
    ASSERT_TRUE(unpack.waitForFinished(60000));
    ASSERT_EQ(unpack.exitCode(), 0);
    const QString unpacked = out.filePath("tela-" TELA_VERSION "-win64");
    EXPECT_EQ(QDir(unpacked).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"LICENSE.txt", "NOTICES.txt", "tela.exe"}));
    EXPECT_EQ(Contents(unpacked + "/tela.exe"), Contents(TELA_WINDOWS_EXE));
    EXPECT_EQ(Contents(unpacked + "/LICENSE.txt"), Contents(TELA_SOURCE_DIR "/LICENSE"));
}

} // namespace
