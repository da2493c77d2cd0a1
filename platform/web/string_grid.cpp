/*
 * Shows a StringGrid as a canvas in the page and carries its changes there. A change of bounds or
 * content posts a paint to the event loop; when that runs, the painter draws cells into a picture
 * in memory, and the wanted part is turned into RGBA bytes and handed to the page. Calls from the
 * page take the same loop and reach a grid through the list of live controls. Sizes on the canvas
 * follow from a density kept per control, so that must be renewed before anything is placed or
 * painted.
 */
#include "platform/string_grid.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/detail/dispatch.h"
#include "platform/detail/grid_painter.h"
#include "platform/form.h"
#include "platform/web/event_loop.h"
#include "platform/web/form_impl.h"
#include "platform/web/page.h"

namespace platform {

namespace {

// The board's edge, each side, in the layout's pixels.
constexpr int kEdge = 2;

// The top byte is dropped: 0xff336699 gives "rgb(51, 102, 153)".
std::string CssOf(std::uint32_t rgb)
{
    return "rgb(" + std::to_string(rgb >> 16 & 0xff) + ", " + std::to_string(rgb >> 8 & 0xff) + ", " +
           std::to_string(rgb & 0xff) + ")";
}

} // namespace

// The board on the page: a canvas of the screen's own pixels, so that cells
// stay sharp at any density: 8 layout pixels are 8, 10, 12, 16 or 24 of the
// screen's at 100, 125, 150, 200 and 300 %.
class GridControl {
public:
    GridControl(StringGrid& grid, Application& application, int form)
        : grid_(grid),
          application_(application),
          number_(++made_),
          element_(tela_page_grid(form, number_)),
          painter_(grid, application, [this](const std::string& text, int width, int height,
                                             std::uint32_t background, std::uint32_t pen) {
              return CellWithText(text, width, height, background, pen);
          }),
          density_(tela_page_density())
    {
        Live().push_back(this);
    }

    ~GridControl()
    {
        // Off the list first, so that a key or a density change still waiting in the loop no
        // longer finds this grid.
        std::erase(Live(), this);
        tela_page_forget(element_);
    }

    // Null once the grid has gone. Numbers only count up, so a late key cannot land on a newer
    // grid.
    static GridControl* Numbered(int number)
    {
        const auto found = std::find_if(Live().begin(), Live().end(),
                                        [number](const GridControl* grid) { return grid->number_ == number; });
        return found != Live().end() ? *found : nullptr;
    }

    static void DensityChanged()
    {
        for (GridControl* grid : Live()) {
            // The density comes first: Place sizes the canvas by it, and PaintAll gets cell sizes
            // scaled by it through the grid.
            grid->density_ = tela_page_density();
            grid->painter_.FontChanged();
            grid->Place();
            grid->PaintAll();
        }
    }

    void SetName(const std::string& name) { tela_page_set_name(element_, name.c_str()); }

    void Typed(char16_t key) { detail::HandOver(application_, grid_.OnKeyPress, &grid_, key); }

    // Rounds to the nearest whole pixel, halves away from zero: 25 at 150 % is 37.5 and becomes
    // 38.
    int Scaled(int length) const { return static_cast<int>(std::lround(length * density_)); }

    void SetBounds(const Rect& bounds)
    {
        // Kept in layout pixels, so that a change of density can place the canvas again without a
        // new call.
        bounds_ = bounds;
        Place();
        ScheduleFullPaint();
    }

    void ScheduleFullPaint() { PostOnce(full_paint_posted_, &GridControl::PaintAll); }

    void ScheduleRepaint() { PostOnce(repaint_posted_, &GridControl::RepaintMarked); }

    // The cells whose text did change, on the canvas now.
    void RepaintMarked()
    {
        // Taking the cells also clears the list, so after a full paint a repaint still waiting
        // finds nothing to do.
        const std::vector<Rect> runs = grid_.TakeChangedCells();
        if (runs.empty())
            return;
        painter_.Paint(runs);
        for (const Rect& run : runs)
            Put(run);
    }

private:
    static std::vector<GridControl*>& Live()
    {
        // Pointers only; the grids belong to their StringGrid.
        static std::vector<GridControl*> grids;
        return grids;
    }

    // Posts `work` to the loop unless it waits there already; a grid gone
    // by then does nothing.
    void PostOnce(bool& posted, void (GridControl::*work)())
    {
        if (posted)
            return;
        posted = true;
        web::PostTask([this, &posted, work, alive = std::weak_ptr<bool>(alive_)] {
            // Checked before anything else, because `posted` refers to a member of the grid and
            // dangles once the grid has gone.
            if (alive.expired())
                return;
            // Cleared before the work, so that a change made while it runs can post again.
            posted = false;
            (this->*work)();
        });
    }

    void Place()
    {
        // The edge comes off both sides: 100 leaves 96, and a width of 3 gives 0, not -1.
        const int width = std::max(bounds_.Right - bounds_.Left - 2 * kEdge, 0);
        const int height = std::max(bounds_.Bottom - bounds_.Top - 2 * kEdge, 0);
        tela_page_set_place(element_, bounds_.Left, bounds_.Top);
        // The canvas's own pixels, then its size in the layout: 96 at 150 % is 144 pixels shown
        // across 96.
        tela_page_size_canvas(element_, Scaled(width), Scaled(height), width, height);
    }

    void PaintAll()
    {
        (void)grid_.TakeChangedCells();  // all of them are painted now
        // The fill comes before the cells and stays visible where they do not reach.
        tela_page_fill_canvas(element_, CssOf(detail::Rgb(grid_.Color())).c_str());
        const Rect all{0, 0, grid_.ColCount() * grid_.CellWidth(), grid_.RowCount() * grid_.CellHeight()};
        painter_.Paint({all});
        Put(all);
    }

    // Puts a part of the painted cells on the canvas.
    void Put(const Rect& rect)
    {
        const detail::Pixels& picture = painter_.Picture();
        // Cuts the part to the picture: 90 to 130 on a width of 120 becomes 90 to 120, and one
        // wholly outside comes out empty. Right and bottom are clamped from left and top, so no
        // size is negative.
        const int left = std::clamp(rect.Left, 0, picture.width);
        const int right = std::clamp(rect.Right, left, picture.width);
        const int top = std::clamp(rect.Top, 0, picture.height);
        const int bottom = std::clamp(rect.Bottom, top, picture.height);
        if (left == right || top == bottom)
            return;
        // A member, so that its memory is used again from one part to the next.
        rgba_.resize(static_cast<std::size_t>(right - left) * static_cast<std::size_t>(bottom - top) * 4);
        std::uint8_t* out = rgba_.data();
        // Pixels are 0xAARRGGBB, the page takes bytes R, G, B, A; alpha is written as opaque
        // whatever the picture holds.
        for (int y = top; y < bottom; ++y) {
            for (const std::uint32_t* in = picture.Line(y) + left; in != picture.Line(y) + right; ++in) {
                *out++ = static_cast<std::uint8_t>(*in >> 16);
                *out++ = static_cast<std::uint8_t>(*in >> 8);
                *out++ = static_cast<std::uint8_t>(*in);
                *out++ = 0xff;
            }
        }
        tela_page_put_pixels(element_, rgba_.data(), left, top, right - left, bottom - top);
    }

    // A cell holding `text`, drawn the grid's own way: its background, then
    // the text clipped to the cell.
    detail::Pixels CellWithText(const std::string& text, int width, int height, std::uint32_t background,
                                std::uint32_t pen)
    {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        tela_page_text_cell(element_, text.c_str(), rgba.data(), width, height, CssOf(background).c_str(),
                            CssOf(pen).c_str());
        detail::Pixels cell(width, height, background);
        // The way back from Put's order: bytes 51, 102, 153 become 0xff336699.
        for (std::size_t index = 0; index < cell.data.size(); ++index) {
            const std::uint8_t* pixel = &rgba[index * 4];
            cell.data[index] = 0xff000000u | std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2];
        }
        return cell;
    }

    static inline int made_ = 0;

    StringGrid& grid_;
    Application& application_;
    // Must stay declared before element_, which is made from it: members are initialised in this
    // order.
    int number_;
    int element_;
    detail::GridPainter painter_;
    double density_;
    // All zero until SetBounds, which Place turns into an empty canvas.
    Rect bounds_{};
    std::vector<std::uint8_t> rgba_;
    // Only its lifetime matters: posted tasks hold it weakly and see it expire with the grid.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool full_paint_posted_ = false;
    bool repaint_posted_ = false;

public:
    // The live list, the painter's callback and posted tasks hold this object's address, so it
    // must not be copied.
    GridControl(const GridControl&) = delete;
    GridControl& operator=(const GridControl&) = delete;
};

// Called by the page: a character typed on the board, one UTF-16 unit at a
// time; the screen's density has changed.
extern "C" EMSCRIPTEN_KEEPALIVE void tela_web_typed(int grid, int unit)
{
    // The grid is looked up when the task runs, not when the key comes, as it may be destroyed in
    // between.
    web::PostTask([grid, unit] {
        if (GridControl* control = GridControl::Numbered(grid))
            control->Typed(static_cast<char16_t>(unit));
    });
}

extern "C" EMSCRIPTEN_KEEPALIVE void tela_web_density_changed() { web::PostTask(GridControl::DensityChanged); }

struct StringGrid::Impl {
    std::unique_ptr<GridControl> control;
};

StringGrid::StringGrid(Form& parent, std::string name) : Component(std::move(name)), impl_(std::make_unique<Impl>())
{
    StartEmpty();
    impl_->control = std::make_unique<GridControl>(*this, parent.App(), parent.impl_->element);
    // Name() and not `name`, which was moved into the base.
    impl_->control->SetName(Name());
}

// Defined here, where Impl is complete, as its unique_ptr needs to delete it.
StringGrid::~StringGrid() = default;

void StringGrid::Invalidate() { impl_->control->ScheduleFullPaint(); }

// Rounded once per cell, so columns are equally wide and start on whole screen pixels.
int StringGrid::CellWidth() const { return impl_->control->Scaled(col_width_); }
int StringGrid::CellHeight() const { return impl_->control->Scaled(row_height_); }

void StringGrid::ScheduleRepaint() { impl_->control->ScheduleRepaint(); }

// Paints at once instead of posting.
void StringGrid::RepaintChanged() { impl_->control->RepaintMarked(); }

void StringGrid::SetBounds(int left, int top, int width, int height)
{
    // Rect holds edges, not sizes: 10, 20, 100, 50 becomes 10, 20, 110, 70.
    impl_->control->SetBounds({left, top, left + width, top + height});
}

} // namespace platform
