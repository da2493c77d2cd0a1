#include "tests/support.h"

#include <QCoreApplication>
#include <QThread>

#include <stdexcept>

namespace tests {

platform::Application* application = nullptr;

QWidget* Widget(const char* name)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name)
            return window;
        if (auto* child = window->findChild<QWidget*>(name))
            return child;
    }
    return nullptr;
}

bool RunUntil(const std::function<bool()>& done, int timeout_ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void RunFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

std::vector<std::string> BoardPicture(const platform::StringGrid& board)
{
    std::vector<std::string> picture;
    for (int row = 0; row < board.RowCount(); ++row) {
        std::string line;
        for (int column = 0; column < board.ColCount(); ++column) {
            const std::string& text = board.Cells(column, row);
            line += text.empty() ? '.' : (text == "C" || text == "X") ? text[0] : '?';
        }
        picture.push_back(line);
    }
    return picture;
}

void DrawOnBoard(platform::StringGrid& board, int column, int row, const std::vector<std::string>& picture)
{
    for (std::size_t dy = 0; dy < picture.size(); ++dy) {
        for (std::size_t dx = 0; dx < picture[dy].size(); ++dx) {
            const char cell = picture[dy][dx];
            board.Cells(column + static_cast<int>(dx), row + static_cast<int>(dy)) =
                cell == '.' ? std::string() : std::string(1, cell);
        }
    }
}

std::vector<std::pair<int, int>> CellsHolding(const platform::StringGrid& board, std::string_view text)
{
    std::vector<std::pair<int, int>> cells;
    for (int row = 0; row < board.RowCount(); ++row) {
        for (int column = 0; column < board.ColCount(); ++column) {
            if (board.Cells(column, row) == text)
                cells.emplace_back(column, row);
        }
    }
    return cells;
}

ScriptedRandom::ScriptedRandom() : previous_(platform::UseRandomSource(*this)) {}

ScriptedRandom::~ScriptedRandom() { platform::UseRandomSource(previous_); }

int ScriptedRandom::NextInt(int n)
{
    int_ranges.push_back(n);
    if (ints_.empty())
        throw std::logic_error("the test lined up no more integer draws");
    const int value = ints_.front();
    ints_.pop_front();
    return value;
}

double ScriptedRandom::NextReal()
{
    ++real_draws;
    if (reals_.empty())
        throw std::logic_error("the test lined up no more real draws");
    const double value = reals_.front();
    reals_.pop_front();
    return value;
}

} // namespace tests
