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

    void Invalidate() override
    {
        if (std::exchange(full_paint_posted_, true))
            return;
        Toolkit::Current()->Post([this, alive = std::weak_ptr<void>(alive_)] {
            if (alive.expired())
                return;  // gone meanwhile
            full_paint_posted_ = false;
            PaintAll();
        });
    }

    // The cells on the canvas now.
    void Repaint(const std::vector<Rect>& runs) override
    {
        PaintCells(runs);
        for (const Rect& run : runs)
            Put(run);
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

    void PaintAll()
    {
        tela_page_fill_canvas(element_, CssOf(Background()).c_str(), edge_);
        const detail::Pixels& picture = PaintAllCells();
        Put({0, 0, picture.width, picture.height});
    }

    // Puts a part of the painted cells on the canvas.
    void Put(const Rect& rect)
    {
        const detail::Pixels& picture = Picture();
        const int left = std::clamp(rect.Left, 0, picture.width);
        const int right = std::clamp(rect.Right, left, picture.width);
        const int top = std::clamp(rect.Top, 0, picture.height);
        const int bottom = std::clamp(rect.Bottom, top, picture.height);
        if (left == right || top == bottom)
            return;
        rgba_.resize(static_cast<std::size_t>(right - left) * static_cast<std::size_t>(bottom - top) * 4);
        std::uint8_t* out = rgba_.data();
        for (int y = top; y < bottom; ++y) {
            for (const std::uint32_t* in = picture.Line(y) + left; in != picture.Line(y) + right; ++in) {
                *out++ = static_cast<std::uint8_t>(*in >> 16);
                *out++ = static_cast<std::uint8_t>(*in >> 8);
                *out++ = static_cast<std::uint8_t>(*in);
                *out++ = 0xff;
            }
        }
        tela_page_put_pixels(element_, rgba_.data(), edge_ + left, edge_ + top, right - left, bottom - top);
    }

    static inline int made_ = 0;

    int number_;
    int element_;
    double density_;
    int edge_ = 0;
    std::vector<std::uint8_t> rgba_;
    bool full_paint_posted_ = false;
    std::shared_ptr<void> alive_ = std::make_shared<char>();
};

} // namespace

std::unique_ptr<port::Grid> MakeGrid(platform::StringGrid& grid, Application& application, int form)
{
    return std::make_unique<Grid>(grid, application, form);
}

} // namespace platform::web

// Called by the page: a character typed on the board, one UTF-16 unit at a
// time; the screen's density has changed.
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

extern "C" EMSCRIPTEN_KEEPALIVE void tela_web_density_changed()
{
    using platform::web::Toolkit;
    if (Toolkit::Current() != nullptr)
        Toolkit::Current()->Post(platform::web::Grid::DensityChanged);
}
