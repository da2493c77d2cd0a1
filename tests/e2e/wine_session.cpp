// The Windows program, tela.exe, under Wine: in a Wine prefix of the tests'
// own, made on first use, with no network and no add-on prompts. A denser
// screen is Wine's own setting of the screen's dots per inch.

#include "tests/e2e/session.h"
#include "tests/e2e/wine.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <cmath>
#include <stdexcept>

namespace e2e {

namespace {

QProcessEnvironment WineEnvironment(const QString& display)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("WINEPREFIX", TELA_WINE_PREFIX);
    environment.insert("WINEARCH", "win64");
    environment.insert("WINEDEBUG", "-all");
    environment.insert("WINEDLLOVERRIDES", "mscoree,mshtml=");
    environment.insert("DISPLAY", display);
    return environment;
}

} // namespace

QString WinePrefix() { return TELA_WINE_PREFIX; }

namespace {

// Runs the program to its end; false where it crashed or did not end in time.
bool RunToTheEnd(QProcess& process, const Desktop& desktop, const QString& program, const QStringList& arguments)
{
    process.setProcessEnvironment(WineEnvironment(desktop.Display()));
    process.start(program, arguments);
    if (process.waitForFinished(120000))
        return process.exitStatus() == QProcess::NormalExit;
    process.kill();
    process.waitForFinished();
    return false;
}

} // namespace

QString RunInWine(const Desktop& desktop, const QString& program, const QStringList& arguments)
{
    QProcess process;
    if (!RunToTheEnd(process, desktop, program, arguments) || process.exitCode() != 0)
        throw std::runtime_error((program + " " + arguments.join(' ')).toStdString() + " failed: " +
                                 process.readAllStandardError().toStdString());
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

int StatusInWine(const Desktop& desktop, const QString& program, const QStringList& arguments)
{
    QProcess process;
    return RunToTheEnd(process, desktop, program, arguments) ? process.exitCode() : -1;
}

Session::Session(const Desktop& desktop, double scale) : desktop_(desktop), scale_(scale)
{
    // One prefix serves the tests one at a time: its Wine server keeps the
    // display it first met until it ends, which it does after each test.
    RunInWine(desktop, "wineboot", {"--init"});
    RunInWine(desktop, "wine", {"reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d",
                           QString::number(std::lround(96 * scale)), "/f"});
}

Session::~Session()
{
    QProcess server;
    server.setProcessEnvironment(WineEnvironment(desktop_.Display()));
    server.start("wineserver", {"-k"});
    server.waitForFinished(10000);
}

bool Session::BoxIsTheLayers() { return false; }

Launch Session::GameLaunch() const
{
    Launch launch{"wine", {TELA_WINDOWS_EXE}};
    for (const char* name : {"WINEPREFIX", "WINEARCH", "WINEDEBUG", "WINEDLLOVERRIDES"})
        launch.environment << QString(name) + "=" + WineEnvironment(desktop_.Display()).value(name);
    return launch;
}

} // namespace e2e
