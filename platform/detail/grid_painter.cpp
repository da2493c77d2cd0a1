#include "platform/detail/grid_painter.h"

#include <algorithm>
#include <utility>

#include "platform/application.h"
#include "platform/detail/dispatch.h"
#include "platform/string_grid.h"

namespace platform {

namespace detail {

void Fill(Pixels& picture, const Rect& rect, std::uint32_t colour)
{
    // Clamped to the picture before any pointer is formed into it.
    const int left = std::clamp(rect.Left, 0, picture.width);
    const int right = std::clamp(rect.Right, left, picture.width);
    for (int y = std::max(rect.Top, 0); y < std::min(rect.Bottom, picture.height); ++y)
        std::fill(picture.Line(y) + left, picture.Line(y) + right, colour);
}

GridPainter::GridPainter(StringGrid& grid, Application& application, TextCell text_cell)
    : grid_(grid), application_(application), text_cell_(std::move(text_cell))
{
}

const Pixels& GridPainter::Paint(const std::vector<Rect>& rects)
{
    const int width = grid_.CellWidth();
    const int height = grid_.CellHeight();
    const int columns = grid_.ColCount();
    const int rows = grid_.RowCount();
    if (picture_.width != columns * width || picture_.height != rows * height)
        picture_ = Pixels(columns * width, rows * height, 0xff000000u);

    // Which cells the rectangles touch; then those cells, in the grid's
    // order, each once: as much work as there are cells to paint.
    touched_.clear();
    for (const Rect& rect : rects) {
        const int last_row = std::min((rect.Bottom - 1) / height, rows - 1);
        const int last_column = std::min((rect.Right - 1) / width, columns - 1);
        for (int row = std::max(rect.Top / height, 0); row <= last_row; ++row) {
            for (int column = std::max(rect.Left / width, 0); column <= last_column; ++column)
                touched_.push_back(grid_.Index(column, row));
        }
    }
    std::sort(touched_.begin(), touched_.end());
    touched_.erase(std::unique(touched_.begin(), touched_.end()), touched_.end());
    const Look look{width, height, Rgb(application_, grid_.Color()), Rgb(application_, clWindowText)};
    for (const std::size_t index : touched_)
        PaintCell(static_cast<int>(index) % columns, static_cast<int>(index) / columns, look);
    return picture_;
}

void GridPainter::Fill(const Rect& rect, const Color& color) { detail::Fill(picture_, rect, Rgb(application_, color)); }

// The grid's own drawing of a cell, then the program's.
void GridPainter::PaintCell(int column, int row, const Look& look)
{
    const Rect rect{column * look.width, row * look.height, (column + 1) * look.width, (row + 1) * look.height};
    const std::string& text = std::as_const(grid_).Cells(column, row);
    if (text.empty()) {
        detail::Fill(picture_, rect, look.background);
    } else {
        const Pixels& cell = CellWithText(text, look);
        for (int y = 0; y < look.height; ++y)
            std::copy(cell.Line(y), cell.Line(y) + look.width, picture_.Line(rect.Top + y) + rect.Left);
    }
    if (grid_.OnDrawCell) {
        Canvas& canvas = grid_.Canvas();
        canvas.painter_ = this;
        Dispatch(application_, grid_.OnDrawCell, &grid_, column, row, rect, CellState{});
        canvas.painter_ = nullptr;
    }
}

const Pixels& GridPainter::CellWithText(const std::string& text, const Look& look)
{
    if (look.background != text_background_ || look.pen != text_pen_ ||
        (!text_cells_.empty() && (text_cells_.begin()->second.width != look.width ||
                                  text_cells_.begin()->second.height != look.height))) {
        text_cells_.clear();
        text_background_ = look.background;
        text_pen_ = look.pen;
    }
    if (auto found = text_cells_.find(text); found != text_cells_.end())
        return found->second;
    return text_cells_[text] = text_cell_(text, look.width, look.height, look.background, look.pen);
}

} // namespace detail

void Canvas::FillRect(const Rect& rect)
{
    if (painter_ != nullptr)  // only while a cell is being painted
        painter_->Fill(rect, Brush.Color);
}

} // namespace platform
