#pragma once

// How a grid's control is painted, the same whatever the toolkit: the whole
// control into one picture in the screen's own pixels (its sunken edge, its
// cells, the grid's colour beyond them), each cell first the grid's own way
// and then through OnDrawCell; and what a painting changed, as fills of one
// colour and parts of the picture, for the toolkit to put on the screen.
// Included only by the layer.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"

namespace platform {

class Application;
class StringGrid;

namespace port {
struct Changes;
} // namespace port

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

// Where the text of a cell starts, from its top left corner, in the
// screen's pixels.
inline constexpr int kTextInset = 2;

// Fills the part of `rect` that lies in the picture with one colour.
void Fill(Pixels& picture, const Rect& rect, std::uint32_t colour);

// The colour as the desktop shows it now, 0xffRRGGBB: a fixed colour as it
// is, one of the desktop's own from its current theme.
std::uint32_t Rgb(Application& application, const Color& color);

// Where a grid's control and its cells lie at a density, in the screen's
// pixels: cells of a whole number of pixels each, the client area at least
// as large as the layout's, scaled, and always large enough for every
// cell, whole; the sunken edge around it.
struct GridGeometry {
    int cell_width = 0;
    int cell_height = 0;
    int client_width = 0;  // the cells, then the grid's colour beyond them
    int client_height = 0;
    int edge = 0;  // the sunken edge's width, each side
    Rect frame;    // the whole control, edge and all, in its window's client area

    friend bool operator==(const GridGeometry&, const GridGeometry&) = default;
};

class GridPainter {
public:
    // How the toolkit draws a text into a picture, its top left at (x, y),
    // in the grid's font at the grid's density, in `pen`.
    using DrawText = std::function<void(Pixels& pixels, int x, int y, std::string_view text, std::uint32_t pen)>;

    GridPainter(StringGrid& grid, Application& application, DrawText draw_text);

    // Paints the whole control at `geometry`: the edge, the colour beyond
    // the cells, and every cell.
    void PaintWhole(const GridGeometry& geometry);
    // Paints these cells (by their index in the grid, each once, in the
    // grid's order), and adds what they changed on the picture to `changes`:
    // each cell of one colour as a fill, with the cells of that colour just
    // before it in its row; any other as a part.
    void PaintCells(const std::vector<std::size_t>& cells, port::Changes& changes);

    // The control as last painted, from its top left, edge and all.
    const Pixels& Picture() const { return picture_; }
    const GridGeometry& Geometry() const { return geometry_; }

    // Fills a part of the cell being painted (in the client area), for the
    // program's handler.
    void Fill(const Rect& rect, const Color& color);

    // The grid's font, its density or the desktop's colours have changed:
    // cells with text are drawn anew.
    void LooksChanged() { text_cells_.clear(); }

private:
    // What every cell of one painting shares.
    struct Look {
        std::uint32_t background;
        std::uint32_t pen;
    };

    void PaintEdge();
    void PaintCell(std::size_t index, const Look& look);
    const Pixels& CellWithText(const std::string& text, const Look& look);

    StringGrid& grid_;
    Application& application_;
    DrawText draw_text_;
    GridGeometry geometry_;
    Pixels picture_;
    // Laying out text costs far more than copying a few pixels, so each
    // text's cell is drawn once and kept, for as long as its looks hold.
    std::map<std::string, Pixels, std::less<>> text_cells_;
    Look text_look_{};
};

} // namespace detail
} // namespace platform
