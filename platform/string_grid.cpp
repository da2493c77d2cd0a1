// The grid's cells and which of them need painting, the same whatever the
// toolkit that shows them.

#include "platform/string_grid.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/detail/dispatch.h"

namespace platform {

namespace {

std::vector<StringGrid*>& LiveGrids()
{
    static std::vector<StringGrid*> grids;
    return grids;
}

} // namespace

StringGrid::Listed::Listed(StringGrid& grid) : grid(&grid) { LiveGrids().push_back(this->grid); }
StringGrid::Listed::~Listed() { std::erase(LiveGrids(), grid); }

void detail::RepaintChangedCells()
{
    for (StringGrid* grid : LiveGrids())
        grid->RepaintChanged();
}

void StringGrid::OutsideTheGrid(int column, int row) const
{
    // Nothing in the game reaches outside the board; if something does, say
    // so loudly rather than touch memory that is not a cell.
    std::fprintf(stderr, "%s: cell (%d, %d) is outside the %d x %d grid\n", Name().c_str(), column, row, col_count_,
                 row_count_);
    std::abort();
}

void StringGrid::Write(int column, int row, std::string_view text)
{
    const std::size_t index = Index(column, row);
    const std::string*& cell = cells_[index];
    if (*cell == text)
        return;
    if (!is_marked_[index]) {
        is_marked_[index] = true;
        marked_.emplace_back(index, cell);
        if (marked_.size() == 1)
            ScheduleRepaint();
    }
    cell = Intern(text);
}

const std::string* StringGrid::Intern(std::string_view text)
{
    for (const std::string& known : texts_) {
        if (known == text)
            return &known;
    }
    return &texts_.emplace_back(text);
}

std::vector<Rect> StringGrid::TakeChangedCells()
{
    // Swapped, not moved, so that both lists keep their room from one
    // handler to the next.
    std::swap(taken_, marked_);
    std::sort(taken_.begin(), taken_.end());
    std::vector<Rect> runs;
    std::size_t previous = 0;
    for (const auto& [index, before] : taken_) {
        is_marked_[index] = false;
        if (cells_[index] == before)
            continue;  // written back to what it was
        const int row = static_cast<int>(index) / col_count_;
        const int column = static_cast<int>(index) % col_count_;
        if (!runs.empty() && index == previous + 1 && column != 0) {
            runs.back().Right += CellWidth();
        } else {
            runs.push_back({column * CellWidth(), row * CellHeight(), (column + 1) * CellWidth(),
                            (row + 1) * CellHeight()});
        }
        previous = index;
    }
    taken_.clear();
    return runs;
}

void StringGrid::StartEmpty()
{
    cells_.assign(static_cast<std::size_t>(col_count_) * row_count_, Intern(""));
    is_marked_.assign(cells_.size(), false);
    marked_.clear();
}

void StringGrid::Resize(int col_count, int row_count)
{
    std::vector<const std::string*> resized(static_cast<std::size_t>(col_count) * row_count, Intern(""));
    for (int row = 0; row < std::min(row_count, row_count_); ++row) {
        for (int column = 0; column < std::min(col_count, col_count_); ++column)
            resized[static_cast<std::size_t>(row) * col_count + column] = cells_[Index(column, row)];
    }
    cells_ = std::move(resized);
    marked_.clear();
    is_marked_.assign(cells_.size(), false);
    col_count_ = col_count;
    row_count_ = row_count;
    Invalidate();
}

void StringGrid::SetColCount(int count) { Resize(count, row_count_); }
void StringGrid::SetRowCount(int count) { Resize(col_count_, count); }

void StringGrid::SetDefaultColWidth(int pixels)
{
    col_width_ = pixels;
    Invalidate();
}

void StringGrid::SetDefaultRowHeight(int pixels)
{
    row_height_ = pixels;
    Invalidate();
}

void StringGrid::SetColor(platform::Color color)
{
    color_ = color;
    Invalidate();
}

} // namespace platform
