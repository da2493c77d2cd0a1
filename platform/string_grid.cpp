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

// What a grid does once its window has gone: nothing on the screen, at 96
// dots per inch.
class GoneGrid final : public port::Grid {
public:
    using Grid::Grid;
    double Density() const override { return 1.0; }
    void BoundsChanged() override {}
    void Invalidate() override {}
    void Repaint(const std::vector<Rect>&) override {}
    detail::Pixels TextCell(const std::string&, int width, int height, std::uint32_t background,
                            std::uint32_t) override
    {
        return detail::Pixels(width, height, background);
    }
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
    port_ = parent.window_->MakeGrid(*this);
    LiveGrids().push_back(this);
}

StringGrid::~StringGrid() { std::erase(LiveGrids(), this); }

void StringGrid::FormGone() { port_ = std::make_unique<GoneGrid>(*this, port_->application_); }

void StringGrid::SetBounds(int left, int top, int width, int height)
{
    bounds_ = {left, top, left + width, top + height};
    LayoutChanged();
}

void StringGrid::LayoutChanged()
{
    port_->BoundsChanged();
    if (Owner() != nullptr)
        Owner()->PartLaidOut();  // the board may need more room
}

port::GridGeometry StringGrid::GeometryAt(double density) const
{
    const auto scaled = [density](int length) { return static_cast<int>(std::lround(length * density)); };
    port::GridGeometry geometry;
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

int StringGrid::CellWidth() const { return GeometryAt(port_->Density()).cell_width; }
int StringGrid::CellHeight() const { return GeometryAt(port_->Density()).cell_height; }

void StringGrid::Invalidate() { port_->Invalidate(); }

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
    std::vector<Rect> runs = TakeChangedCells();
    if (!runs.empty())
        port_->Repaint(runs);
}

namespace port {

Grid::Grid(platform::StringGrid& grid, Application& application)
    : grid_(grid),
      application_(application),
      painter_(grid, application, [this](const std::string& text, int width, int height, std::uint32_t background,
                                         std::uint32_t pen) { return TextCell(text, width, height, background, pen); })
{
}

GridGeometry Grid::Geometry() const { return grid_.GeometryAt(Density()); }
const Rect& Grid::LaidOut() const { return grid_.bounds_; }
std::uint32_t Grid::Background() const { return detail::Rgb(application_, grid_.Color()); }

const detail::Pixels& Grid::PaintAllCells()
{
    (void)grid_.TakeChangedCells();
    return painter_.Paint({{0, 0, grid_.ColCount() * grid_.CellWidth(), grid_.RowCount() * grid_.CellHeight()}});
}

void Grid::Typed(char16_t key) { detail::HandOver(application_, grid_.OnKeyPress, &grid_, key); }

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
    const int width = CellWidth();
    const int height = CellHeight();
    std::vector<Rect> runs;
    std::size_t previous = 0;
    for (const auto& [index, before] : taken_) {
        is_marked_[index] = false;
        if (cells_[index] == before)
            continue;  // written back to what it was
        const int row = static_cast<int>(index) / col_count_;
        const int column = static_cast<int>(index) % col_count_;
        if (!runs.empty() && index == previous + 1 && column != 0) {
            runs.back().Right += width;
        } else {
            runs.push_back({column * width, row * height, (column + 1) * width, (row + 1) * height});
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
    LayoutChanged();
    Invalidate();
}

void StringGrid::SetColCount(int count) { Resize(count, row_count_); }
void StringGrid::SetRowCount(int count) { Resize(col_count_, count); }

void StringGrid::SetDefaultColWidth(int pixels)
{
    col_width_ = pixels;
    LayoutChanged();
    Invalidate();
}

void StringGrid::SetDefaultRowHeight(int pixels)
{
    row_height_ = pixels;
    LayoutChanged();
    Invalidate();
}

void StringGrid::SetColor(platform::Color color)
{
    color_ = color;
    Invalidate();
}

} // namespace platform
