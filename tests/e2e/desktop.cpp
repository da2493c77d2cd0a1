#include "tests/e2e/desktop.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <sstream>

#include <signal.h>
#include <sys/prctl.h>

#include <stdexcept>

namespace e2e {

namespace {

constexpr int kCellsLeft = 58 + 2;  // the board's place in the window, inside its border
constexpr int kCellsTop = 17 + 2;
constexpr int kCell = 8;
constexpr int kColumns = 30;
constexpr int kRows = 65;

void End(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    if (!process.waitForFinished(3000)) {
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished(3000);
    }
}

// What openbox's start-up command prints once openbox manages windows.
constexpr char kWindowManagerReady[] = "openbox manages windows";

int Field(const QString& text, const QString& label)
{
    const QRegularExpression pattern(QRegularExpression::escape(label) + R"(:\s*(-?\d+))");
    const auto match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

void DieWithParent() { prctl(PR_SET_PDEATHSIG, SIGKILL); }

void EndProcess::operator()(QProcess* process) const
{
    End(*process);
    delete process;
}

QByteArray ReadUntilSaid(QProcess& process, const QByteArray& wanted, int timeout_ms)
{
    QByteArray said;
    WaitUntil(
        [&] {
            process.waitForReadyRead(50);
            said += process.readAllStandardOutput();
            return said.contains(wanted) || process.state() == QProcess::NotRunning;
        },
        timeout_ms, 1);
    return said;
}

bool WaitUntil(const std::function<bool()>& done, int timeout_ms, int poll_ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout_ms)
            return false;
        QThread::msleep(static_cast<unsigned long>(poll_ms));
    }
    return true;
}

Desktop::Desktop(QSize screen)
{
    // On a loaded machine openbox can take long to start, and now and then,
    // with several servers starting at once, it cannot reach the display it
    // was given and quits: it gets time, and a fresh server, twice more.
    QString said;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (StartServerAndWindowManager(screen))
            return;
        const QString tried = QString("\nattempt %1 on %2: openbox said \"%3\", Xvfb said \"%4\"")
                                  .arg(attempt)
                                  .arg(display_)
                                  .arg(QString::fromLocal8Bit(window_manager_->readAllStandardError()).trimmed())
                                  .arg(QString::fromLocal8Bit(server_->readAllStandardError()).trimmed());
        said += tried;
        End(*window_manager_);
        End(*server_);
        if (attempt < 3)
            std::fprintf(stderr, "desktop: openbox did not start, trying a fresh server:%s\n",
                         tried.toLocal8Bit().constData());
    }
    throw std::runtime_error("openbox does not start:" + said.toStdString());
}

bool Desktop::StartServerAndWindowManager(QSize screen)
{
    // Xvfb picks a free display number itself and tells it on the file
    // descriptor given, here its standard output.
    server_.reset(new QProcess);
    server_->setChildProcessModifier(DieWithParent);
    server_->start("Xvfb", {"-displayfd", "1", "-screen", "0",
                              QString("%1x%2x24").arg(screen.width()).arg(screen.height()), "-nolisten", "tcp"});
    if (!server_->waitForStarted(5000))
        throw std::runtime_error("Xvfb does not start; is it installed?");
    const QByteArray number = ReadUntilSaid(*server_);
    if (!number.contains('\n'))
        throw std::runtime_error("Xvfb started no display");
    display_ = ":" + QString::fromLatin1(number.trimmed());

    // openbox names itself on the root window (_NET_SUPPORTING_WM_CHECK)
    // well before it is ready. A window mapped in between can have its map
    // request read into openbox's own queue during start-up and left there
    // until some other event reaches openbox: on a quiet desktop it never
    // appears. The --startup command runs once openbox manages windows, and
    // tells the tests so on openbox's output.
    window_manager_ = Start("openbox", {"--sm-disable", "--startup", QString("echo %1").arg(kWindowManagerReady)});
    QByteArray said;
    WaitUntil(
        [&] {
            window_manager_->waitForReadyRead(50);
            said += window_manager_->readAllStandardOutput();
            return said.contains(kWindowManagerReady) || window_manager_->state() == QProcess::NotRunning;
        },
        30000, 1);
    if (!said.contains(kWindowManagerReady) || window_manager_->state() != QProcess::Running)
        return false;
    SettleTheKeyboard();
    return true;
}

// The first key typed on a fresh server is the first from the keyboard xdotool
// types with (the XTEST one), and the server tells its clients that the
// keyboard has changed. openbox then lets go of all its key bindings and takes
// them back again, which on a busy machine takes a while; a key that comes in
// between goes to the focused window instead (seen: an alt+F4 typed the moment
// the game's window appeared reached the game as Alt and F4, and the game went
// on). So the desktop types one key that nothing is bound to before any
// program starts. xdotool ends only once the server has handled the key, so
// openbox hears of the change before it hears of any window, and it maps a
// window only after it holds its bindings again.
void Desktop::SettleTheKeyboard() const
{
    const Process typist = Start("xdotool", {"key", "shift"});
    if (!typist->waitForFinished(10000) || typist->exitStatus() != QProcess::NormalExit || typist->exitCode() != 0)
        throw std::runtime_error("xdotool cannot type on the tests' desktop; is it installed?");
}

Process WindowSystem::Start(const Launch& launch) const
{
    Process process(new QProcess);
    QProcessEnvironment environment = Environment();
    if (!launch.with_display) {
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
    }
    for (const QString& setting : launch.environment)
        environment.insert(setting.section('=', 0, 0), setting.section('=', 1));
    process->setProcessEnvironment(environment);
    process->setChildProcessModifier(ChildSetup());
    process->start(launch.program, launch.arguments);
    process->waitForStarted(5000);
    return process;
}

Process WindowSystem::Start(const QString& program, const QStringList& arguments) const
{
    return Start(Launch{program, arguments});
}

QString WindowSystem::Run(const QString& program, const QStringList& arguments, int timeout_ms) const
{
    auto process = Start(program, arguments);
    if (!process->waitForFinished(timeout_ms)) {
        End(*process);
        return {};
    }
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process->readAllStandardOutput());
}

QProcessEnvironment Desktop::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("DISPLAY", display_);
    return environment;
}

std::function<void()> Desktop::ChildSetup() const { return DieWithParent; }

QImage Desktop::Screenshot() const
{
    auto process = Start("import", {"-window", "root", "png:-"});
    process->waitForFinished(10000);
    return QImage::fromData(process->readAllStandardOutput(), "PNG");
}

QImage Desktop::TitleBar(const QString& window) const
{
    const QRect frame = FrameRect(window);
    const QRect client = ClientRect(window);
    return Screenshot().copy(frame.left(), frame.top(), frame.width(), client.top() - frame.top());
}

Desktop::TitleInk Desktop::CaptionInk(const QString& caption) const
{
    // A window of another program, wide enough for any short caption.
    const Process other = Start("xmessage", {"-geometry", "400x80+0+0", "-title", caption, "caption"});
    QString window;
    WaitUntil([&] { return (window = FindWindows(caption).value(0)).size() > 0; }, 10000);
    if (window.isEmpty() || !WaitUntil([&] { return Run("xdotool", {"getactivewindow"}).trimmed() == window; }, 10000))
        throw std::runtime_error("the caption's window did not come, or not to the front");
    const QImage with_caption = TitleBar(window);
    Run("xdotool", {"set_window", "--name", " ", window});
    QImage without;
    if (!WaitUntil([&] { return (without = TitleBar(window)) != with_caption; }, 5000))
        throw std::runtime_error("the caption's window did not change its title");

    TitleInk ink;
    QRect bounds;
    for (int y = 0; y < with_caption.height(); ++y) {
        for (int x = 0; x < with_caption.width(); ++x) {
            if (with_caption.pixel(x, y) != without.pixel(x, y))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    for (int y = bounds.top(); y <= bounds.bottom(); ++y) {
        for (int x = bounds.left(); x <= bounds.right(); ++x) {
            if (with_caption.pixel(x, y) != without.pixel(x, y))
                ink.pixels.emplace_back(QPoint(x, y) - bounds.topLeft(), with_caption.pixel(x, y));
        }
    }
    return ink;
}

bool Desktop::TitleShows(const QString& window, const TitleInk& ink) const
{
    const QImage title = TitleBar(window);
    for (int top = 0; top < title.height(); ++top) {
        for (int left = 0; left < title.width(); ++left) {
            const bool whole = std::all_of(ink.pixels.begin(), ink.pixels.end(), [&](const auto& pixel) {
                const QPoint at = pixel.first + QPoint(left, top);
                return title.rect().contains(at) && title.pixel(at) == pixel.second;
            });
            if (whole && !ink.pixels.empty())
                return true;
        }
    }
    return false;
}

QString Desktop::Describe() const
{
    QString said = "active window " + Run("xdotool", {"getactivewindow"}).trimmed() + ", focus " +
                   Run("xdotool", {"getwindowfocus", "-f"}).trimmed() + "\n";
    for (const QString& window : Run("xdotool", {"search", "--name", "."}).split('\n', Qt::SkipEmptyParts)) {
        const QString name = Run("xdotool", {"getwindowname", window}).trimmed();
        const QString state = Run("xprop", {"-id", window, "WM_STATE", "_NET_WM_STATE"}).simplified();
        said += QString("%1 \"%2\" %3, %4\n").arg(window, name, state, Run("xwininfo", {"-id", window}).section("Map State:", 1, 1).section('\n', 0, 0).trimmed());
    }
    return said;
}

QStringList Desktop::FindWindows(const QString& name, bool only_visible) const
{
    QStringList arguments = {"search", "--name", "^" + QRegularExpression::escape(name) + "$"};
    if (only_visible)
        arguments.insert(1, "--onlyvisible");
    const QString found = Run("xdotool", arguments);
    return found.split('\n', Qt::SkipEmptyParts);
}

QRect Desktop::ClientRect(const QString& window) const
{
    const QString info = Run("xwininfo", {"-id", window});
    return QRect(Field(info, "Absolute upper-left X"), Field(info, "Absolute upper-left Y"), Field(info, "Width"),
                 Field(info, "Height"));
}

std::vector<QImage> Desktop::WindowIcons(const QString& window) const
{
    // Width, height, then width x height pixels as ARGB numbers, per picture.
    const QString property = Run("xprop", {"-id", window, "-notype", "-f", "_NET_WM_ICON", "32c", " = $0+\\n", "_NET_WM_ICON"});
    const QStringList numbers = property.section('=', 1).split(QRegularExpression("[,\\s]+"), Qt::SkipEmptyParts);
    std::vector<QImage> icons;
    for (qsizetype at = 0; at + 2 <= numbers.size();) {
        const int width = numbers[at++].toInt();
        const int height = numbers[at++].toInt();
        if (width <= 0 || height <= 0 || at + qsizetype(width) * height > numbers.size())
            break;
        QImage icon(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                icon.setPixel(x, y, numbers[at++].toUInt());
        }
        icons.push_back(icon);
    }
    return icons;
}

QRect Desktop::FrameRect(const QString& window) const
{
    // _NET_FRAME_EXTENTS: left, right, top, bottom.
    const QString extents = Run("xprop", {"-id", window, "_NET_FRAME_EXTENTS"});
    const auto numbers = QRegularExpression(R"((\d+), (\d+), (\d+), (\d+))").match(extents);
    const QRect client = ClientRect(window);
    if (!numbers.hasMatch())
        return client;
    return client.adjusted(-numbers.captured(1).toInt(), -numbers.captured(3).toInt(), numbers.captured(2).toInt(),
                           numbers.captured(4).toInt());
}

void Desktop::EndWindowManager() { End(*window_manager_); }

void Desktop::TypeInto(const QString& window, const QString& text) const
{
    Run("xdotool", {"windowactivate", "--sync", window});
    Run("xdotool", {"type", "--delay", "20", text});
}

void Desktop::KeysInto(const QString& window, const QStringList& keys) const
{
    Run("xdotool", {"windowactivate", "--sync", window});
    Run("xdotool", QStringList{"key", "--delay", "20"} + keys);
}

Game::Game(const WindowSystem& desktop, const Launch& launch)
    : desktop_(desktop), process_(desktop.Start(launch))
{
    if (process_->error() == QProcess::FailedToStart || process_->state() == QProcess::Starting)
        throw std::runtime_error("the game does not start: " + launch.program.toStdString() + ": " +
                                 process_->errorString().toStdString());
}

QString Game::Window() const
{
    const QStringList windows = desktop_.FindWindows("tela");
    return windows.isEmpty() ? QString() : windows.front();
}

QString Game::WaitForWindow(int timeout_ms) const
{
    QString window;
    WaitUntil([&] { return !(window = Window()).isEmpty(); }, timeout_ms);
    return window;
}

bool Game::WaitForExit(int timeout_ms) { return process_->waitForFinished(timeout_ms); }

bool Game::Running() const
{
    // With no event loop in the tests, QProcess learns of the exit only when asked.
    return process_->state() != QProcess::NotRunning && !process_->waitForFinished(1);
}

void Game::Pause() const { ::kill(static_cast<pid_t>(process_->processId()), SIGSTOP); }

void Game::Resume() const { ::kill(static_cast<pid_t>(process_->processId()), SIGCONT); }

int Game::ExitCode() const { return process_->exitCode(); }

bool Game::Crashed() const { return process_->exitStatus() == QProcess::CrashExit; }

QString Game::Stderr() const
{
    stderr_ += QString::fromLocal8Bit(process_->readAllStandardError());
    return stderr_;
}

int Board::Count(char look) const
{
    int count = 0;
    for (const std::string& row : rows)
        count += static_cast<int>(std::count(row.begin(), row.end(), look));
    return count;
}

int Board::CarColumn() const
{
    const int t = kRows - 4;
    if (Count('C') != 7)
        return -1;
    const int x = static_cast<int>(rows[t].find('C'));
    const auto car = [&](int column, int row) {
        return column >= 0 && column < kColumns && rows[row][column] == 'C';
    };
    const bool whole = car(x, t) && car(x - 1, t + 1) && car(x, t + 1) && car(x + 1, t + 1) && car(x, t + 2) &&
                       car(x - 1, t + 3) && car(x + 1, t + 3);
    return whole ? x : -1;
}

std::string Board::Dump() const
{
    std::ostringstream text;
    for (std::size_t row = 0; row < rows.size(); ++row)
        text << std::setw(2) << row << ' ' << rows[row] << '\n';
    return text.str();
}

namespace {

// The board of cells `size` pixels square from `origin` on the screen; a
// cell outside the window's client area, cut off, is '?'.
Board ReadCells(const QImage& screen, const QRect& client, QPoint origin, int size, const std::optional<QRect>& covered)
{
    Board board;
    for (int row = 0; row < kRows; ++row) {
        std::string line;
        for (int column = 0; column < kColumns; ++column) {
            const QRect cell(origin.x() + size * column, origin.y() + size * row, size, size);
            if (covered && covered->intersects(cell)) {
                line += ' ';
                continue;
            }
            if (!screen.rect().contains(cell) || !client.contains(cell)) {
                line += '?';
                continue;
            }
            const QRgb first = screen.pixel(cell.topLeft());
            bool solid = true;
            for (int y = cell.top(); y <= cell.bottom() && solid; ++y) {
                for (int x = cell.left(); x <= cell.right() && solid; ++x)
                    solid = screen.pixel(x, y) == first;
            }
            const QRgb colour = first & 0xffffff;
            char look = '?';
            if (solid && colour == 0xff0000)
                look = 'C';
            else if (solid && colour == 0x000000)
                look = 'X';
            else if (solid && colour == 0xc0c0c0)
                look = '.';
            line += look;
        }
        board.rows.push_back(line);
    }
    return board;
}

} // namespace

Board ReadBoard(const QImage& screen, const QRect& client, const std::optional<QRect>& covered, int scale)
{
    const QPoint origin = client.topLeft() + QPoint(scale * kCellsLeft, scale * kCellsTop);
    return ReadCells(screen, client, origin, kCell * scale, covered);
}

std::optional<QPoint> FindTheCells(const QImage& screen, const QRect& client, int size)
{
    // The car's top cell: the top left corner of a red patch, from which
    // the car stands whole at its start (the game's red icon, in a title
    // bar above, is another).
    const auto red = [&](int x, int y) { return client.contains(x, y) && (screen.pixel(x, y) & 0xffffff) == 0xff0000; };
    for (int y = client.top(); y <= client.bottom(); ++y) {
        for (int x = client.left(); x <= client.right(); ++x) {
            if (!red(x, y) || red(x - 1, y) || red(x, y - 1))
                continue;
            const QPoint cells(x - 15 * size, y - 61 * size);
            if (ReadCells(screen, client, cells, size, std::nullopt).CarColumn() == 15)
                return cells;
        }
    }
    return std::nullopt;
}

Board ReadBoardFromTheCar(const QImage& screen, const QRect& client, int size)
{
    if (const std::optional<QPoint> cells = FindTheCells(screen, client, size))
        return ReadCells(screen, client, *cells, size, std::nullopt);
    return Board{std::vector<std::string>(kRows, std::string(kColumns, '?'))};
}

std::string WholeBoardGoingOn(const std::function<Board()>& read)
{
    Board first;
    if (!WaitUntil(
            [&] {
                first = read();
                return first.Count('?') == 0 && first.CarColumn() == 15;
            },
            10000))
        return "no whole board with the car at its start:\n" + first.Dump();
    Board later;
    if (!WaitUntil(
            [&] {
                later = read();
                return later.Count('?') == 0 && later.rows != first.rows;
            },
            10000))
        return "the board shown did not change:\n" + first.Dump() + "\nthen\n" + later.Dump();
    return {};
}

Playing::Playing(const WindowSystem& desktop, const Launch& launch, int scale)
    : desktop_(desktop), clock_(Started()), game_(desktop, launch), scale_(scale)
{
    window_ = game_.WaitForWindow();
    if (window_.isEmpty())
        throw std::runtime_error("no window named tela within 10 s");
    // A window manager may still place the window after it is mapped (sway
    // floats it only once it has its size), so its place is asked again at
    // each look until the board shows whole in it.
    WaitUntil(
        [&] {
            client_ = desktop.ClientRect(window_);
            first_board_ = Read();
            return first_board_.CarColumn() == 15;
        },
        10000, 20);
    if (first_board_.CarColumn() != 15)
        throw std::runtime_error("no board with the car at its start within 10 s in the window's client area at (" +
                                 std::to_string(client_.x()) + ", " + std::to_string(client_.y()) + "):\n" +
                                 first_board_.Dump());
}

Board Playing::Read(const std::optional<QRect>& covered) const
{
    return ReadBoard(desktop_.Screenshot(), client_, covered, scale_);
}

Board Playing::ReadUntil(const std::function<bool(const Board&)>& wanted, int timeout_ms) const
{
    Board board;
    WaitUntil([&] { return wanted(board = Read()); }, timeout_ms, 20);
    return board;
}

QElapsedTimer Playing::Started()
{
    QElapsedTimer clock;
    clock.start();
    return clock;
}

} // namespace e2e
