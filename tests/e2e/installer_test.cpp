// The Windows installer and the portable zip, as a Windows player gets them:
// made by CPack from the Windows build, the installer run silently under
// Wine, the installed game started from where it was put and closed, then
// the game uninstalled silently, leaving nothing behind.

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

// Makes a package of the Windows build with CPack's `generator`, in `out`;
// its path, or empty (and a failure) where none came.
QString MakePackage(const QString& generator, const QString& out)
{
    QProcess cpack;
    cpack.setProcessChannelMode(QProcess::MergedChannels);
    cpack.start("cpack", {"-G", generator, "--config", TELA_WINDOWS_BUILD "/CPackConfig.cmake", "-B", out});
    if (!cpack.waitForFinished(300000) || cpack.exitCode() != 0) {
        ADD_FAILURE() << "cpack -G " << generator.toStdString() << ": " << cpack.readAll().toStdString();
        return {};
    }
    const QString package = out + "/tela-" TELA_VERSION "-win64." + (generator == "NSIS" ? "exe" : "zip");
    EXPECT_TRUE(QFile::exists(package)) << package.toStdString();
    return package;
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char kUninstallEntry[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\tela";

// Each test makes its package in a folder of its own.
class Installer : public ::testing::Test {
protected:
    QTemporaryDir out;
};

TEST_F(Installer, InstallsSilentlyForEveryUserStartsTheGameAndUninstallsWithoutATrace)
{
    const QString installer = MakePackage("NSIS", out.path());
    ASSERT_FALSE(installer.isEmpty());

    Desktop desktop;
    const e2e::Session session(desktop);
    const QString drive = e2e::WinePrefix() + "/drive_c";
    const QString folder = drive + "/Program Files/tela";
    const QString start_menu = drive + "/ProgramData/Microsoft/Windows/Start Menu/Programs/tela";
    ASSERT_FALSE(QFile::exists(folder)) << "tela is installed in the tests' prefix already";

    // /S: silently. The Wine server ends when every program of the prefix
    // has, the installer's own children included.
    e2e::RunInWine(desktop, "wine", {installer, "/S"});
    e2e::RunInWine(desktop, "wineserver", {"-w"});

    EXPECT_EQ(Contents(folder + "/tela.exe"), Contents(TELA_WINDOWS_EXE)) << "the game, under the 64-bit Program Files";
    EXPECT_TRUE(QFile::exists(folder + "/Uninstall.exe"));
    EXPECT_TRUE(QFile::exists(start_menu + "/tela.lnk")) << "a Start menu entry for every user";
    const QString entry = e2e::RunInWine(desktop, "wine", {"reg", "query", kUninstallEntry});
    EXPECT_TRUE(entry.contains(QRegularExpression("DisplayName\\s+REG_SZ\\s+tela"))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(QRegularExpression("DisplayVersion\\s+REG_SZ\\s+" TELA_VERSION))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(QRegularExpression(R"(DisplayIcon\s+REG_SZ\s+C:\\Program Files\\tela\\tela\.exe)")))
        << entry.toStdString();

    {
        // The installed game, started from where the installer put it.
        e2e::Launch launch = session.GameLaunch();
        launch.arguments = {"C:\\Program Files\\tela\\tela.exe"};
        e2e::Game game(desktop, launch);
        const QString window = game.WaitForWindow();
        ASSERT_FALSE(window.isEmpty()) << game.Stderr().toStdString();
        EXPECT_EQ(desktop.ClientRect(window).size(), QSize(378, 560));
        desktop.KeysInto(window, {"alt+F4"});
        ASSERT_TRUE(game.WaitForExit(10000));
        EXPECT_FALSE(game.Crashed());
        EXPECT_EQ(game.ExitCode(), 0);
    }

    e2e::RunInWine(desktop, "wine", {"C:\\Program Files\\tela\\Uninstall.exe", "/S"});
    e2e::RunInWine(desktop, "wineserver", {"-w"});
    EXPECT_FALSE(QFile::exists(folder)) << QDir(folder).entryList().join(", ").toStdString();
    EXPECT_FALSE(QFile::exists(start_menu));
    EXPECT_THROW(e2e::RunInWine(desktop, "wine", {"reg", "query", kUninstallEntry}), std::runtime_error)
        << "the entry under installed programs is gone";
}

TEST_F(Installer, PortableZipHoldsTheProgramAndNothingElse)
{
    const QString zip = MakePackage("ZIP", out.path());
    ASSERT_FALSE(zip.isEmpty());

    QProcess unpack;
    unpack.setWorkingDirectory(out.path());
    unpack.start("cmake", {"-E", "tar", "xf", zip});
    ASSERT_TRUE(unpack.waitForFinished(60000));
    ASSERT_EQ(unpack.exitCode(), 0);
    const QString folder = out.filePath("tela-" TELA_VERSION "-win64");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"tela.exe"});
    EXPECT_EQ(Contents(folder + "/tela.exe"), Contents(TELA_WINDOWS_EXE));
}

} // namespace
