#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/event.h"
#include "platform/form.h"

namespace platform {

class Form;

// The brush a canvas fills with.
struct Brush {
    platform::Color Color = clWhite;
};

namespace detail {
class GridPainter;
struct GridGeometry;
struct Pixels;
void RepaintChangedCells();
} // namespace detail

namespace port {
class Grid;
struct Changes;
namespace report {
void FrameDue(Grid& grid);
const detail::Pixels& Exposed(Grid& grid);
void Typed(Grid& grid, char16_t unit, bool alt);
void ThemeChanged(Application& application);
} // namespace report
} // namespace port

// What a cell-drawing handler draws with: valid while the grid paints a cell.
class Canvas {
public:
    platform::Brush Brush;

    // Fills the rectangle with the brush's colour, solid.
    void FillRect(const Rect& rect);

private:
    friend class detail::GridPainter;
    detail::GridPainter* painter_ = nullptr;  // while a cell is painted
};

// The states a cell is drawn in. This grid draws no current cell, selection or
// fixed cells, so every cell is drawn plain.
struct CellState {
    bool Selected = false;
    bool Focused = false;
    bool Fixed = false;
};

using DrawCellEvent = Event<void(Component* Sender, int ACol, int ARow, Rect Rect, CellState State)>;
using KeyPressEvent = Event<void(Component* Sender, char16_t& Key)>;

// A grid of equal cells that each hold a text, with a single sunken border and
// no lines between cells. A write marks only its cell, and nothing is painted
// until the running handler has returned; then the marked cells whose text did
// change are painted together, row by row, each first the grid's own way
// (background in Color, then its text clipped to the cell) and then through
// OnDrawCell. The grid takes the keyboard focus and hands typed characters to
// OnKeyPress; it never edits a cell.
class StringGrid : public Component, private detail::FormPart {
public:
    StringGrid(Form& parent, std::string name);
    ~StringGrid() override;

    // One cell's text, to read or to write: grid.Cells(c, r) = "X".
    class CellText {
    public:
        CellText& operator=(std::string_view text)
        {
            grid_.Write(column_, row_, text);
            return *this;
        }
        operator const std::string&() const { return grid_.Read(column_, row_); }
        bool operator==(std::string_view text) const { return grid_.Read(column_, row_) == text; }

    private:
        friend class StringGrid;
        CellText(StringGrid& grid, int column, int row) : grid_(grid), column_(column), row_(row) {}
        StringGrid& grid_;
        int column_;
        int row_;
    };

    CellText Cells(int column, int row) { return {*this, column, row}; }
    const std::string& Cells(int column, int row) const { return Read(column, row); }

    void SetColCount(int count);
    void SetRowCount(int count);
    int ColCount() const { return col_count_; }
    int RowCount() const { return row_count_; }

    void SetDefaultColWidth(int pixels);
    void SetDefaultRowHeight(int pixels);
    int DefaultColWidth() const { return col_width_; }
    int DefaultRowHeight() const { return row_height_; }

    void SetBounds(int left, int top, int width, int height);

    // The background of every cell and of the client area beyond the cells.
    void SetColor(platform::Color color);
    platform::Color Color() const { return color_; }

    // The canvas the cell-drawing handler paints on.
    platform::Canvas& Canvas() { return canvas_; }

    // Called for each painted cell after the grid drew it its own way. Rect is
    // the cell in the grid's client area, in the screen's own pixels: a cell
    // of DefaultColWidth x DefaultRowHeight at 96 dots per inch is that many
    // times the screen's density, rounded to whole pixels.
    DrawCellEvent OnDrawCell;

    // Called with each character typed while the grid has the keyboard focus.
    // Keys that type nothing (arrows, function keys) do not call it, and
    // neither do letters typed with Alt, which the desktop keeps for its
    // menus and shortcuts.
    KeyPressEvent OnKeyPress;

private:
    const std::string& Read(int column, int row) const { return *cells_[Index(column, row)]; }
    void Write(int column, int row, std::string_view text);
    void Resize(int col_count, int row_count);
    void StartEmpty();  // every cell empty, none marked
    // The grid's place, size or cells have changed: so may its window's room.
    void LayoutChanged();
    void FormGone() override;
    Rect LaidOut() const override { return bounds_; }  // for the window
    Rect FrameAt(double density) const override;
    void DensityChanged() override;
    bool TakesFocus() const override { return true; }
    void Focus() override;

    // Where the control and its cells lie at a density, in the screen's pixels.
    detail::GridGeometry GeometryAt(double density) const;
    // The density of the window the grid is in: 1.0 once it has gone.
    double Density() const;
    // The control takes its place at its window's density, and is painted
    // again whole.
    void Place();
    // The whole grid is to be painted again.
    void Invalidate();
    // The cells written so far are to be repainted: once the running
    // handler returns, or at the loop's next turn for a write outside one.
    void ScheduleRepaint();
    // The cells written so far whose text did change wait to be presented.
    void RepaintChanged();
    // What waits is painted and presented now; or, for an expose, painted
    // only, and the whole picture given to the toolkit.
    void PresentChanges();
    const detail::Pixels& PaintedWhole();
    // The cells waiting are painted, and what they changed added to
    // `changes`; with none, they were painted with the whole grid and are
    // only no longer waiting.
    void TakeWaiting(port::Changes* changes);

    friend void port::report::FrameDue(port::Grid& grid);
    friend const detail::Pixels& port::report::Exposed(port::Grid& grid);
    friend void port::report::Typed(port::Grid& grid, char16_t unit, bool alt);
    friend void port::report::ThemeChanged(Application& application);

    std::size_t Index(int column, int row) const
    {
        // One unsigned comparison catches a negative coordinate too.
        if (static_cast<unsigned>(column) >= static_cast<unsigned>(col_count_) ||
            static_cast<unsigned>(row) >= static_cast<unsigned>(row_count_)) [[unlikely]]
            OutsideTheGrid(column, row);
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(col_count_) +
               static_cast<std::size_t>(column);
    }
    [[noreturn]] void OutsideTheGrid(int column, int row) const;

    friend void detail::RepaintChangedCells();
    friend class detail::GridPainter;
    friend class port::Grid;
    std::unique_ptr<port::Grid> port_;
    std::unique_ptr<detail::GridPainter> painter_;
    platform::Canvas canvas_;
    // Every distinct text ever written, kept once; a game writes three. The
    // cells point at them, so that a whole board is a few kilobytes and a pass
    // over it stays in the processor's nearest cache.
    const std::string* Intern(std::string_view text);
    std::deque<std::string> texts_;
    const std::string* last_interned_ = nullptr;
    std::vector<const std::string*> cells_;  // row by row

    // The cells written since the window last took them for repainting, in
    // the order of their first write, each with the text it had before it.
    std::vector<std::pair<std::size_t, const std::string*>> marked_;
    std::vector<std::pair<std::size_t, const std::string*>> taken_;
    std::vector<bool> is_marked_;
    // The cells changed since the grid was last presented, each once, and
    // whether the whole grid is to be painted again.
    std::vector<std::size_t> waiting_;
    std::vector<bool> is_waiting_;
    bool whole_waiting_ = true;
    // The single sunken edge, each side, in the layout's pixels.
    static constexpr int kEdge = 2;
    Rect bounds_{};  // in the layout's pixels
    int col_count_ = 5;
    int row_count_ = 5;
    int col_width_ = 64;
    int row_height_ = 24;
    platform::Color color_ = clWhite;
    bool repaint_posted_ = false;
    // What the grid posts to the loop holds this weakly: it does nothing
    // once the grid has gone.
    std::shared_ptr<void> alive_ = std::make_shared<char>();
};

} // namespace platform
