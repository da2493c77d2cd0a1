#pragma once

// How a grid paints its cells, the same whatever the toolkit: into a picture
// of the cells, each first the grid's own way and then through OnDrawCell,
// which the toolkit then puts on the screen. Included only by the layer.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/component.h"

namespace platform {

class Application;
class StringGrid;

namespace detail {

// A picture of 32-bit pixels, 0xffRRGGBB, row by row from the top.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> data;

    Pixels() = default;
    Pixels(int w, int h, std::uint32_t colour) : width(w), height(h), data(std::size_t(w) * std::size_t(h), colour) {}
    std::uint32_t* Line(int y) { return data.data() + std::size_t(y) * std::size_t(width); }
    const std::uint32_t* Line(int y) const { return data.data() + std::size_t(y) * std::size_t(width); }
};

// Fills the part of `rect` that lies in the picture with one colour.
void Fill(Pixels& picture, const Rect& rect, std::uint32_t colour);

// The colour as the desktop shows it now, 0xffRRGGBB: a fixed colour as it
// is, one of the desktop's own from its current theme.
std::uint32_t Rgb(Application& application, const Color& color);

class GridPainter {
public:
    // How the toolkit draws a cell that holds a text: the cell's background,
    // then the text, in `pen` and the grid's font, clipped to the cell.
    using TextCell = std::function<Pixels(const std::string& text, int width, int height, std::uint32_t background,
                                          std::uint32_t pen)>;

    GridPainter(StringGrid& grid, Application& application, TextCell text_cell);

    // Paints every cell that one of `rects` (in the grid's client area)
    // touches, row by row and left to right, and only those. Returns the
    // cells as painted: ColCount cells wide, RowCount high, of the size they
    // have on the screen, from the client area's top left.
    const Pixels& Paint(const std::vector<Rect>& rects);
    // The cells as last painted.
    const Pixels& Picture() const { return picture_; }
    // The cells the last Paint painted, each once, by their index in the
    // grid, row by row and left to right.
    const std::vector<std::size_t>& Painted() const { return touched_; }

    // Fills a part of the cell being painted, for the program's handler.
    void Fill(const Rect& rect, const Color& color);

    // The grid's font has changed: cells with text are drawn anew.
    void FontChanged() { text_cells_.clear(); }

private:
    // What every cell of one Paint shares.
    struct Look {
        int width;
        int height;
        std::uint32_t background;
        std::uint32_t pen;
    };

    void PaintCell(int column, int row, const Look& look);
    const Pixels& CellWithText(const std::string& text, const Look& look);

    StringGrid& grid_;
    Application& application_;
    TextCell text_cell_;
    Pixels picture_;
    std::vector<std::size_t> touched_;  // the cells one Paint paints
    // Laying out text costs far more than copying a few pixels, so each
    // text's cell is drawn once and kept, for as long as its looks hold.
    std::map<std::string, Pixels, std::less<>> text_cells_;
    std::uint32_t text_background_ = 0;
    std::uint32_t text_pen_ = 0;
};

} // namespace detail
} // namespace platform
