// The grid's control on the page: a canvas of the screen's own pixels inside
// a sunken edge, so that cells stay sharp at any density: 8 layout pixels
// are 8, 10, 12, 16 or 24 of the screen's at 100, 125, 150, 200 and 300 %.

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/page.h"
#include "platform/web/toolkit.h"

namespace platform::web {

namespace {

std::string CssOf(std::uint32_t rgb)
{
    return "rgb(" + std::to_string(rgb >> 16 & 0xff) + ", " + std::to_string(rgb >> 8 & 0xff) + ", " +
           std::to_string(rgb & 0xff) + ")";
}

class Grid final : public port::Grid {
public:
    Grid(platform::StringGrid& grid, Application& application, int form)
        : port::Grid(grid, application), number_(++made_), element_(tela_page_grid(form, number_)),
          density_(tela_page_density())
    {
        tela_page_set_name(element_, grid.Name().c_str());
        Live().push_back(this);
    }

    ~Grid() override
    {
        std::erase(Live(), this);
        tela_page_forget(element_);
    }

    static Grid* Numbered(int number)
    {
        const auto found =
            std::find_if(Live().begin(), Live().end(), [number](const Grid* grid) { return grid->number_ == number; });
        return found != Live().end() ? *found : nullptr;
    }

    static void DensityChanged()
    {
        WindowsDensityChanged();
        for (Grid* grid : Live()) {
            grid->density_ = tela_page_density();
            grid->TextLooksChanged();
            grid->Place();
            grid->Invalidate();
        }
    }

    void KeyTyped(char16_t key) { Typed(key); }

    double Density() const override { return density_; }

    void BoundsChanged() override
    {
        Place();
        Invalidate();
    }

    // The browser shows a canvas's changes once per frame of its screen:
    // the cells go on the canvas then, however many ticks came since.
    void Invalidate() override
    {
        whole_ = true;
        tela_page_ask_for_frame();
    }

    void Repaint(const std::vector<Rect>& runs) override
    {
        pending_.insert(pending_.end(), runs.begin(), runs.end());
        tela_page_ask_for_frame();
    }

    // The browser's next frame, or a box about to open over the page: what
    // changed goes on the canvas.
    static void Frame()
    {
        for (Grid* grid : Live())
            grid->PaintPending();
    }

    // A cell holding `text`, drawn the grid's own way: its background, then
    // the text clipped to the cell.
    detail::Pixels TextCell(const std::string& text, int width, int height, std::uint32_t background,
                            std::uint32_t pen) override
    {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        tela_page_text_cell(element_, text.c_str(), rgba.data(), width, height, CssOf(background).c_str(),
                            CssOf(pen).c_str());
        detail::Pixels cell(width, height, background);
        for (std::size_t index = 0; index < cell.data.size(); ++index) {
            const std::uint8_t* pixel = &rgba[index * 4];
            cell.data[index] = 0xff000000u | std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2];
        }
        return cell;
    }

private:
    // The grids on the page. Never destroyed: the page may call after the
    // program's statics have gone.
    static std::vector<Grid*>& Live()
    {
        static auto* grids = new std::vector<Grid*>;
        return *grids;
    }

    // One canvas of the whole control, its edge and its client area, in the
    // screen's own pixels and as large in the page's: the cells lie whole
    // inside the edge, wherever the browser puts the canvas between two of
    // the screen's pixels.
    void Place()
    {
        const port::GridGeometry geometry = Geometry();
        edge_ = geometry.edge;
        tela_page_set_place(element_, geometry.frame.Left / density_, geometry.frame.Top / density_);
        tela_page_size_canvas(element_, geometry.client_width + 2 * edge_, geometry.client_height + 2 * edge_,
                              density_);
    }

    void PaintPending()
    {
        if (std::exchange(whole_, false)) {
            pending_.clear();
            PaintAll();
            return;
        }
        if (pending_.empty())
            return;
        PaintCells(pending_);
        Put();
        pending_.clear();
    }

    void PaintAll()
    {
        tela_page_fill_canvas(element_, CssOf(Background()).c_str(), edge_);
        PaintAllCells();
        Put();
    }

    // Puts the cells just painted on the canvas, each once, however many
    // ticks wrote it since the last frame. A cell of one colour, as the
    // game's cells are, is filled, with the cells beside it in a row of the
    // same colour, as one rectangle: the browser's cheapest way to paint,
    // and as cheap at any density. Any other cell (one with a letter on it)
    // is put as pixels, from the canvas's own picture kept in the program's
    // memory in the canvas's order of bytes. One call to the page for each
    // kind.
    void Put()
    {
        const detail::Pixels& picture = Picture();
        const port::GridGeometry geometry = Geometry();
        const int width = geometry.cell_width;
        const int height = geometry.cell_height;
        const int columns = Cells().ColCount();
        fills_.clear();
        parts_.clear();
        for (const std::size_t index : PaintedCells()) {
            const int x = static_cast<int>(index) % columns * width;
            const int y = static_cast<int>(index) / columns * height;
            std::uint32_t colour = 0;
            if (!OneColour(picture, x, y, width, height, colour)) {
                AddPixels(picture, {x, y, x + width, y + height});
                continue;
            }
            // The same colour as the cell before it in the row: one rectangle.
            if (!fills_.empty() && fills_.back().colour == colour && fills_.back().y == y &&
                fills_.back().x + fills_.back().width == x) {
                fills_.back().width += width;
            } else {
                fills_.push_back({x, y, width, height, colour});
            }
        }
        if (!fills_.empty())
            tela_page_fill_parts(element_, edge_, &fills_.front().x, static_cast<int>(fills_.size()));
        if (!parts_.empty())
            tela_page_put_parts(element_, screen_.data(), picture.width, picture.height, edge_, parts_.data(),
                                static_cast<int>(parts_.size() / 4));
    }

    static bool OneColour(const detail::Pixels& picture, int x, int y, int width, int height, std::uint32_t& colour)
    {
        colour = picture.Line(y)[x];
        for (int row = y; row < y + height; ++row) {
            const std::uint32_t* line = picture.Line(row) + x;
            if (std::any_of(line, line + width, [colour](std::uint32_t pixel) { return pixel != colour; }))
                return false;
        }
        return true;
    }

    // A part of the picture put as pixels: copied into the canvas's own
    // picture, 0xffRRGGBB to the bytes R, G, B, A.
    void AddPixels(const detail::Pixels& picture, const Rect& part)
    {
        const std::size_t size = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
        if (screen_.size() != size)
            screen_.assign(size, 0);
        for (int y = part.Top; y < part.Bottom; ++y) {
            std::uint32_t* out = screen_.data() + static_cast<std::size_t>(y) * picture.width + part.Left;
            for (const std::uint32_t* in = picture.Line(y) + part.Left; in != picture.Line(y) + part.Right; ++in)
                *out++ = (*in & 0xff00ff00u) | (*in >> 16 & 0xffu) | (*in & 0xffu) << 16;
        }
        parts_.insert(parts_.end(), {part.Left, part.Top, part.Right - part.Left, part.Bottom - part.Top});
    }

    static inline int made_ = 0;

    int number_;
    int element_;
    double density_;
    int edge_ = 0;
    std::vector<Rect> pending_;  // the cells to put on the canvas at the next frame
    bool whole_ = false;         // and all of them
    // A rectangle of one colour to fill, as the page takes it: five numbers.
    struct Fill {
        int x;
        int y;
        int width;
        int height;
        std::uint32_t colour;  // 0xffRRGGBB
    };
    static_assert(sizeof(Fill) == 5 * sizeof(int), "the page reads each fill as five numbers");
    std::vector<Fill> fills_;
    std::vector<std::uint32_t> screen_;
    std::vector<int> parts_;  // left, top, width and height of each part to put as pixels
};

} // namespace

void PaintBoards() { Grid::Frame(); }

std::unique_ptr<port::Grid> MakeGrid(platform::StringGrid& grid, Application& application, int form)
{
    return std::make_unique<Grid>(grid, application, form);
}

} // namespace platform::web

// Called by the page: a character typed on the board, one UTF-16 unit at a
// time; the browser's next frame; the screen's density has changed.
extern "C" EMSCRIPTEN_KEEPALIVE void tela_web_typed(int grid, int unit)
{
    using platform::web::Toolkit;
    if (Toolkit::Current() == nullptr)
        return;
    Toolkit::Current()->Post([grid, unit] {
        if (auto* control = platform::web::Grid::Numbered(grid))
            control->KeyTyped(static_cast<char16_t>(unit));
    });
}

// The page calls it while the program waits for the page, between two
// events or behind the box, as every call of the page's comes: the cells go
// on the canvas at once, without a turn of the loop. Whether the loop now
// has something to do (a painting handler's error to show), for the page to
// wake it.
extern "C" EMSCRIPTEN_KEEPALIVE int tela_web_frame()
{
    using platform::web::Toolkit;
    if (Toolkit::Current() == nullptr)
        return 0;
    platform::web::Grid::Frame();
    return Toolkit::Current()->HasWaiting() ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE void tela_web_density_changed()
{
    using platform::web::Toolkit;
    if (Toolkit::Current() != nullptr)
        Toolkit::Current()->Post(platform::web::Grid::DensityChanged);
}
