// The grid's cells and which of them need painting, the same whatever the
// toolkit that shows them.

#include "platform/string_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/detail/dispatch.h"
#include "platform/detail/port.h"

namespace platform {

namespace {

// The grids that exist. Never destroyed: a grid may outlive the program's
// statics.
std::vector<StringGrid*>& LiveGrids()
{
    static auto* grids = new std::vector<StringGrid*>;
    return *grids;
}

int handing_over = 0;

// What a grid does once its window has gone: nothing on the screen.
class GoneGrid final : public port::Grid {
public:
    using Grid::Grid;
    void Place(const Rect&) override {}
    void Present(const detail::Pixels&, const port::Changes&) override {}
    void DrawText(detail::Pixels&, int, int, std::string_view, const Font&, double, std::uint32_t) override {}
};

} // namespace

void detail::RepaintChangedCells()
{
    for (StringGrid* grid : LiveGrids())
        grid->RepaintChanged();
}

bool detail::HandingOver() { return handing_over > 0; }
detail::HandingOverScope::HandingOverScope() { ++handing_over; }
detail::HandingOverScope::~HandingOverScope() { --handing_over; }

StringGrid::StringGrid(Form& parent, std::string name) : Component(std::move(name)), FormPart(parent)
{
    StartEmpty();
    painter_ = std::make_unique<detail::GridPainter>(
        *this, parent.App(), [this](detail::Pixels& pixels, int x, int y, std::string_view text, std::uint32_t pen) {
            if (Owner() != nullptr)
                port_->DrawText(pixels, x, y, text, Owner()->Font(), Density(), pen);
        });
    port_ = parent.window_->MakeGrid(*this);
    LiveGrids().push_back(this);
    Place();
}

StringGrid::~StringGrid() { std::erase(LiveGrids(), this); }

void StringGrid::FormGone() { port_ = std::make_unique<GoneGrid>(*this); }

void StringGrid::SetBounds(int left, int top, int width, int height)
{
    bounds_ = {left, top, left + width, top + height};
    LayoutChanged();
}

void StringGrid::LayoutChanged()
{
    Place();
    if (Owner() != nullptr)
        Owner()->PartLaidOut();  // the board may need more room
}

double StringGrid::Density() const { return Owner() != nullptr ? Owner()->window_->Density() : 1.0; }

void StringGrid::Place()
{
    port_->Place(GeometryAt(Density()).frame);
    Invalidate();
}

void StringGrid::DensityChanged()
{
    painter_->LooksChanged();
    Place();
}

void StringGrid::Focus() { port_->Focus(); }

detail::GridGeometry StringGrid::GeometryAt(double density) const
{
    const auto scaled = [density](int length) { return static_cast<int>(std::lround(length * density)); };
    detail::GridGeometry geometry;
    // The layout's cells are 96-dpi pixels; where the grid paints, they take
    // its density, in whole pixels, every cell the same.
    geometry.cell_width = std::max(1, scaled(col_width_));
    geometry.cell_height = std::max(1, scaled(row_height_));
    geometry.edge = std::max(1, scaled(kEdge));
    // Rounded on their own, the cells may need more than the client area's
    // scaled length (65 rows of 10 pixels at 120 %, where 531 pixels are
    // 637): the client area grows to hold them all.
    geometry.client_width =
        std::max(scaled(bounds_.Right - bounds_.Left) - 2 * geometry.edge, col_count_ * geometry.cell_width);
    geometry.client_height =
        std::max(scaled(bounds_.Bottom - bounds_.Top) - 2 * geometry.edge, row_count_ * geometry.cell_height);
    geometry.frame.Left = scaled(bounds_.Left);
    geometry.frame.Top = scaled(bounds_.Top);
    geometry.frame.Right = geometry.frame.Left + geometry.client_width + 2 * geometry.edge;
    geometry.frame.Bottom = geometry.frame.Top + geometry.client_height + 2 * geometry.edge;
    return geometry;
}

Rect StringGrid::FrameAt(double density) const { return GeometryAt(density).frame; }

void StringGrid::Invalidate()
{
    whole_waiting_ = true;
    ScheduleRepaint();
}

void StringGrid::ScheduleRepaint()
{
    // A handler's writes are repainted once it returns; any other write
    // asks the loop once, however many cells follow it.
    if (detail::HandingOver() || repaint_posted_ || Owner() == nullptr)
        return;
    repaint_posted_ = true;
    detail::ToolkitOf(Owner()->App()).Post([this, alive = std::weak_ptr<void>(alive_)] {
        if (alive.expired())
            return;  // the grid has gone meanwhile
        repaint_posted_ = false;
        RepaintChanged();
    });
}

void StringGrid::RepaintChanged()
{
    // Swapped, not moved, so that both lists keep their room from one
    // handler to the next.
    std::swap(taken_, marked_);
    for (const auto& [index, before] : taken_) {
        is_marked_[index] = false;
        if (cells_[index] == before || is_waiting_[index])
            continue;  // written back to what it was, or already waiting
        is_waiting_[index] = true;
        waiting_.push_back(index);
    }
    taken_.clear();
    if (whole_waiting_ || !waiting_.empty())
        port_->ChangesWaiting();
}

const detail::Pixels& StringGrid::PaintedWhole()
{
    const detail::GridGeometry geometry = GeometryAt(Density());
    const bool whole = whole_waiting_ || !(painter_->Geometry() == geometry);
    if (whole)
        painter_->PaintWhole(geometry);
    whole_waiting_ = false;
    port::Changes ignored;
    TakeWaiting(whole ? nullptr : &ignored);
    return painter_->Picture();
}

void StringGrid::PresentChanges()
{
    if (whole_waiting_) {
        const detail::Pixels& picture = PaintedWhole();
        port::Changes changes;
        changes.parts.push_back({0, 0, picture.width, picture.height});
        port_->Present(picture, changes);
        return;
    }
    if (waiting_.empty())
        return;
    port::Changes changes;
    TakeWaiting(&changes);
    port_->Present(painter_->Picture(), changes);
}

void StringGrid::TakeWaiting(port::Changes* changes)
{
    if (changes != nullptr) {
        // Each once, in the grid's order.
        std::sort(waiting_.begin(), waiting_.end());
        painter_->PaintCells(waiting_, *changes);
    }
    for (const std::size_t index : waiting_)
        is_waiting_[index] = false;
    waiting_.clear();
}

namespace port {

void Grid::ChangesWaiting() { report::FrameDue(*this); }

void report::FrameDue(Grid& grid) { grid.TheGrid().PresentChanges(); }

const detail::Pixels& report::Exposed(Grid& grid) { return grid.TheGrid().PaintedWhole(); }

void report::Typed(Grid& grid, char16_t unit, bool alt)
{
    platform::StringGrid& control = grid.TheGrid();
    if (KeyReachesTheProgram(unit, alt) && control.Owner() != nullptr)
        detail::HandOver(control.Owner()->App(), control.OnKeyPress, &control, unit);
}

// Tab moves the keyboard focus, which the board keeps as the window's only
// control; a letter typed with Alt is the desktop's (a menu's accelerator, a
// shortcut). Every other character reaches the program, control characters
// (Return, Escape, Backspace) among them.
bool KeyReachesTheProgram(char16_t unit, bool alt) { return !alt && unit != u'\t'; }

} // namespace port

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
    // Most writes write what the last one did (a car moves cell by cell).
    if (last_interned_ != nullptr && *last_interned_ == text)
        return last_interned_;
    for (const std::string& known : texts_) {
        if (known == text)
            return last_interned_ = &known;
    }
    return last_interned_ = &texts_.emplace_back(text);
}

void StringGrid::StartEmpty()
{
    cells_.assign(static_cast<std::size_t>(col_count_) * row_count_, Intern(""));
    is_marked_.assign(cells_.size(), false);
    marked_.clear();
    is_waiting_.assign(cells_.size(), false);
    waiting_.clear();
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
    waiting_.clear();
    is_waiting_.assign(cells_.size(), false);
    col_count_ = col_count;
    row_count_ = row_count;
    LayoutChanged();
}

void StringGrid::SetColCount(int count) { Resize(count, row_count_); }
void StringGrid::SetRowCount(int count) { Resize(col_count_, count); }

void StringGrid::SetDefaultColWidth(int pixels)
{
    col_width_ = pixels;
    LayoutChanged();
}

void StringGrid::SetDefaultRowHeight(int pixels)
{
    row_height_ = pixels;
    LayoutChanged();
}

void StringGrid::SetColor(platform::Color color)
{
    color_ = color;
    Invalidate();
}

} // namespace platform
