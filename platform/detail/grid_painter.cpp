/*
 * Draws a string grid into a picture held in memory: the background, a sunken edge, the cells'
 * texts, and whatever the program's OnDrawCell handler fills in on top. PaintWhole comes first,
 * since it makes the picture and stores the geometry that the other steps measure by. PaintCells
 * then redraws just the cells it is given and reports them as one-colour fills or as parts with
 * several colours. The handler draws through the grid's canvas, which is tied to this painter only
 * while the handler runs.
 */
#include "platform/detail/grid_painter.h"

#include <algorithm>
#include <utility>

#include "platform/application.h"
#include "platform/detail/dispatch.h"
#include "platform/detail/port.h"
#include "platform/string_grid.h"

namespace platform {

namespace detail {

void Fill(Pixels& picture, const Rect& rect, std::uint32_t colour)
{
    // Clamped to the picture before any pointer is formed into it.
    const int left = std::clamp(rect.Left, 0, picture.width);
    // The right side never falls below the left, so an empty or inverted rectangle paints nothing.
    const int right = std::clamp(rect.Right, left, picture.width);
    for (int y = std::max(rect.Top, 0); y < std::min(rect.Bottom, picture.height); ++y)
        std::fill(picture.Line(y) + left, picture.Line(y) + right, colour);
}

GridPainter::GridPainter(StringGrid& grid, Application& application, DrawText draw_text)
    : grid_(grid), application_(application), draw_text_(std::move(draw_text))
{
}

void GridPainter::PaintWhole(const GridGeometry& geometry)
{
    // Compared before the new geometry is stored, as the old cell size is gone after that.
    if (geometry.cell_width != geometry_.cell_width || geometry.cell_height != geometry_.cell_height)
        LooksChanged();
    geometry_ = geometry;
    const int edge = geometry.edge;
    picture_ = Pixels(geometry.client_width + 2 * edge, geometry.client_height + 2 * edge,
                      Rgb(application_, grid_.Color()));
    PaintEdge();
    std::vector<std::size_t> every(static_cast<std::size_t>(grid_.ColCount()) * grid_.RowCount());
    for (std::size_t index = 0; index < every.size(); ++index)
        every[index] = index;
    // PaintCells needs somewhere to report to, but here the whole picture is new and the list is
    // dropped.
    port::Changes ignored;
    PaintCells(every, ignored);
}

// A sunken edge, as the desktop's panels have: an outer line in its shadow
// and highlight, an inner one in its dark shadow and light, each half the
// edge's depth (the inner the larger half).
void GridPainter::PaintEdge()
{
    struct Line {
        int depth;
        Color::Role top_left;
        Color::Role bottom_right;
    };
    const int edge = geometry_.edge;
    // An edge of 3 gives an outer line of 1 and an inner one of 2.
    const Line lines[] = {{edge / 2, Color::Role::Shadow, Color::Role::Highlight},
                          {edge - edge / 2, Color::Role::DarkShadow, Color::Role::Light}};
    Rect frame{0, 0, picture_.width, picture_.height};
    for (const Line& line : lines) {
        const std::uint32_t top_left = Rgb(application_, Color{0, 0, 0, line.top_left});
        const std::uint32_t bottom_right = Rgb(application_, Color{0, 0, 0, line.bottom_right});
        // The bottom and right strips go first, so the top and left ones, drawn over them, take
        // the two corners they share: top right and bottom left.
        detail::Fill(picture_, {frame.Left, frame.Bottom - line.depth, frame.Right, frame.Bottom}, bottom_right);
        detail::Fill(picture_, {frame.Right - line.depth, frame.Top, frame.Right, frame.Bottom}, bottom_right);
        detail::Fill(picture_, {frame.Left, frame.Top, frame.Right, frame.Top + line.depth}, top_left);
        detail::Fill(picture_, {frame.Left, frame.Top, frame.Left + line.depth, frame.Bottom}, top_left);
        // Shrinks the frame by the line just drawn, so the inner line starts where the outer one
        // ends.
        frame = {frame.Left + line.depth, frame.Top + line.depth, frame.Right - line.depth, frame.Bottom - line.depth};
    }
}

void GridPainter::PaintCells(const std::vector<std::size_t>& cells, port::Changes& changes)
{
    const Look look{Rgb(application_, grid_.Color()), Rgb(application_, clWindowText)};
    const int columns = grid_.ColCount();
    const int width = geometry_.cell_width;
    const int height = geometry_.cell_height;
    for (const std::size_t index : cells) {
        PaintCell(index, look);
        // Cells are numbered row by row from 0: with 30 columns, index 65 is column 5, row 2.
        const int x = geometry_.edge + static_cast<int>(index) % columns * width;
        const int y = geometry_.edge + static_cast<int>(index) / columns * height;
        // One colour, or pixels of several? The first row all one colour,
        // and every other row the same as the first.
        const std::uint32_t* first = picture_.Line(y) + x;
        const std::uint32_t colour = *first;
        // Judged by the finished pixels and not by the text, since the handler may have painted
        // over either.
        bool one_colour = std::all_of(first, first + width, [colour](std::uint32_t pixel) { return pixel == colour; });
        for (int row = y + 1; row < y + height && one_colour; ++row)
            one_colour = std::equal(first, first + width, picture_.Line(row) + x);
        if (!one_colour) {
            changes.parts.push_back({x, y, x + width, y + height});
            continue;
        }
        auto same = std::find_if(changes.fills.begin(), changes.fills.end(),
                                 [colour](const port::Fills& fills) { return fills.colour == colour; });
        // The insertion may move the list's storage, so the iterator is taken afresh from its
        // result.
        if (same == changes.fills.end())
            same = changes.fills.insert(same, {colour, {}});
        // The same colour as the cell just before it in the row: one fill.
        std::vector<Rect>& rects = same->rects;
        // Only the last rectangle is tried, so cells in ascending order merge best: with cells 20
        // wide, two neighbours from 0 become one rectangle from 0 to 40. Any other order gives
        // more rectangles but the same area.
        if (!rects.empty() && rects.back().Top == y && rects.back().Right == x)
            rects.back().Right += width;
        else
            rects.push_back({x, y, x + width, y + height});
    }
}

// Handlers draw in client coordinates, which leave the edge out, so the edge's depth is added
// here. The result is clipped to the picture, not to the cell being painted.
void GridPainter::Fill(const Rect& rect, const Color& color)
{
    const int edge = geometry_.edge;
    detail::Fill(picture_, {rect.Left + edge, rect.Top + edge, rect.Right + edge, rect.Bottom + edge},
                 Rgb(application_, color));
}

// The grid's own drawing of a cell, then the program's.
void GridPainter::PaintCell(std::size_t index, const Look& look)
{
    const int columns = grid_.ColCount();
    const int column = static_cast<int>(index) % columns;
    const int row = static_cast<int>(index) / columns;
    const int width = geometry_.cell_width;
    const int height = geometry_.cell_height;
    const Rect rect{column * width, row * height, (column + 1) * width, (row + 1) * height};
    const int edge = geometry_.edge;
    const std::string& text = std::as_const(grid_).Cells(column, row);
    if (text.empty()) {
        detail::Fill(picture_, {rect.Left + edge, rect.Top + edge, rect.Right + edge, rect.Bottom + edge},
                     look.background);
    } else {
        const Pixels& cell = CellWithText(text, look);
        // The text's picture is exactly one cell in size and includes the background, so nothing
        // needs clearing first.
        for (int y = 0; y < height; ++y)
            std::copy(cell.Line(y), cell.Line(y) + width, picture_.Line(rect.Top + edge + y) + rect.Left + edge);
    }
    if (grid_.OnDrawCell) {
        Canvas& canvas = grid_.Canvas();
        canvas.painter_ = this;
        // Dispatch keeps an error of the handler from coming through, so the canvas is still
        // released on the next line. The rectangle passed on is without the edge.
        Dispatch(application_, grid_.OnDrawCell, &grid_, column, row, rect, CellState{});
        canvas.painter_ = nullptr;
    }
}

const Pixels& GridPainter::CellWithText(const std::string& text, const Look& look)
{
    // The kept pictures are found by text alone, so they must all share one look; a new background
    // or pen colour discards them all.
    if (look.background != text_look_.background || look.pen != text_look_.pen) {
        text_cells_.clear();
        text_look_ = look;
    }
    if (auto found = text_cells_.find(text); found != text_cells_.end())
        return found->second;
    // Reached once for each distinct text while the look lasts: twenty "X" cells draw the letter
    // once and copy it twenty times.
    Pixels cell(geometry_.cell_width, geometry_.cell_height, look.background);
    draw_text_(cell, kTextInset, kTextInset, text, look.pen);
    return text_cells_[text] = std::move(cell);
}

} // namespace detail

// Uses the brush's colour as it stands at the call, so a handler sets the brush before it fills.
void Canvas::FillRect(const Rect& rect)
{
    if (painter_ != nullptr)  // only while a cell is being painted
        painter_->Fill(rect, Brush.Color);
}

} // namespace platform
