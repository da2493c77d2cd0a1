#pragma once

// The seam between the layer's shared core and a toolkit: what a toolkit
// provides, each with its contract, and what the core offers it back. A port
// of the layer to another toolkit is written from this header alone: it
// implements the four classes below and StartToolkit, in files of its own
// (platform/<toolkit>/), and nothing else.
//
// The core keeps every rule that is the same whatever the toolkit, once:
//   - when a handler may run, and the cells it changed repainted once it
//     returns, with one request per grid however many cells it wrote
//     (detail/dispatch.h);
//   - quitting, and the error box's order (application.cpp);
//   - whether a timer runs, when its ticks are due, late periods merging
//     into one tick, any number of timers on one wake-up (interval_timer.cpp);
//   - OnShow once (form.cpp);
//   - the board's geometry at a density, and painting its cells into a
//     picture (string_grid.cpp, detail/grid_painter.h);
//   - a window's parts outliving it: once a window has gone, its controls
//     reach no toolkit and its timers tick no more (form.cpp).
//
// Everything here runs on the program's one thread, the toolkit's callbacks
// included. Included only by the layer's sources.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/detail/grid_painter.h"
#include "platform/form.h"
#include "platform/label.h"
#include "platform/string_grid.h"

namespace platform {

class Application;

namespace port {

class Window;

// A moment on the layer's clock: nanoseconds of MonotonicNanoseconds().
using Deadline = std::uint64_t;
inline constexpr Deadline kNoDeadline = std::numeric_limits<Deadline>::max();

// The toolkit itself, one for the application's life: its event loop, the
// loop's wake-up for the timers, the message box, the desktop's colours.
class Toolkit {
public:
    virtual ~Toolkit() = default;

    // The program's name as the desktop shows it.
    virtual std::string Title() const = 0;

    // Runs `task` from the event loop, after the events already waiting;
    // also while a loop of the system's own runs (a modal box, a window
    // being moved).
    virtual void Post(std::function<void()> task) = 0;

    // Runs the event loop until EndLoop's request is taken; the tasks posted
    // before the request run first.
    virtual void RunLoop() = 0;
    virtual void EndLoop() = 0;

    // Handles every event waiting now and returns without waiting for more.
    virtual void ProcessWaiting() = 0;
    // Waits until an event comes (input, a posted task, the wake-up below),
    // then handles what has come.
    virtual void WaitAndProcess() = 0;

    // The loop calls TimersDue once the clock has reached `deadline`, after
    // the input already waiting; also while the system runs a loop of its
    // own. Each call replaces the one before; kNoDeadline asks for none.
    // Calling TimersDue early, or more than once, does no harm.
    virtual void WakeAt(Deadline deadline) = 0;

    // A modal box over `owner` (or over nothing) with the text, one OK
    // button and the desktop's error sign where asked; returns once the
    // player has dismissed it (OK, Return, Space, Escape, its close button).
    virtual void ShowMessageBox(Window* owner, std::string_view text, std::string_view caption,
                                bool error_sign) = 0;

    // One of the desktop's own colours, 0xffRRGGBB, as its theme has it now.
    virtual std::uint32_t SystemColor(Color::Role role) = 0;

    virtual std::unique_ptr<Window> MakeWindow(Form& form) = 0;

    // The clock the timers keep and WakeAt's deadlines are on. Every
    // toolkit's is MonotonicNanoseconds(), as this one is.
    virtual Deadline Now() const;

protected:
    explicit Toolkit(Application& application) : application_(application) {}
    Application& App() const { return application_; }

    // What the core offers the toolkit: the ticks of the timers whose
    // period has ended, each handed to its handler; then WakeAt the next
    // deadline.
    void TimersDue();
    // The timers hold still, and go on: none ticks meanwhile, and each
    // keeps the time it had left to its next tick.
    void HoldTimers();
    void ReleaseTimers();
    // An error that reached the toolkit's own code from a handler: shown as
    // a failing handler's is.
    void ReportError(std::string_view message);

private:
    Application& application_;
};

// Starts the toolkit for the application. Where no window can be opened
// (no display), it says so in one line on the standard error and the process
// ends with status 1.
std::unique_ptr<Toolkit> StartToolkit(Application& application, const char* program_path);

class Label;
class Grid;

// A form's top-level window: a sizeable frame placed by the desktop, its
// client area in the layout's pixels (96 dots per inch) scaled to the
// screen's density. Closing it calls CloseRequested.
class Window {
public:
    virtual ~Window() = default;

    virtual void SetCaption(std::string_view caption) = 0;
    // The form's client size has changed: the window takes ClientAreaAt its
    // density.
    virtual void ClientSizeChanged() = 0;
    // A window on the screen stays there.
    virtual void SetBorderIcons(BorderIcons icons) = 0;
    virtual void SetColor(Color color) = 0;
    // The font of the controls that take the window's (the grid's text).
    virtual void SetFont(const Font& font) = 0;
    // Makes the window visible, and gives the keyboard focus to its first
    // control that takes it; nothing more for a window already visible.
    virtual void Show() = 0;

    virtual std::unique_ptr<Label> MakeLabel(platform::Label& label) = 0;
    virtual std::unique_ptr<Grid> MakeGrid(platform::StringGrid& grid) = 0;

protected:
    explicit Window(Form& form) : form_(form) {}
    Form& TheForm() const { return form_; }
    // The client area at a density, in the screen's pixels: the layout's,
    // scaled, and larger where a control needs it (a board of whole cells).
    Rect ClientAreaAt(double density) const { return form_.ClientAreaAt(density); }
    // The player closes the window: the application terminates.
    void CloseRequested();

private:
    Form& form_;
};

// A caption on a window, on the window's face in the desktop's text colour.
// It never takes the keyboard focus.
class Label {
public:
    virtual ~Label() = default;
    // Its top left corner in the window's client area, in the layout's pixels.
    virtual void SetPlace(int left, int top) = 0;
    virtual void SetFont(const Font& font) = 0;
    // It sizes itself to the caption, growing to the right from its left
    // edge, by the time the window next paints.
    virtual void SetCaption(std::string_view caption) = 0;
};

// Where a grid's control lies, and its cells, at a density, in the screen's
// pixels: cells of a whole number of pixels each, and the client area at
// least as large as the layout's, scaled, and always large enough for every
// cell, whole; the edge around it.
struct GridGeometry {
    int cell_width = 0;
    int cell_height = 0;
    int client_width = 0;  // the cells, then the grid's colour beyond them
    int client_height = 0;
    int edge = 0;  // the sunken edge's width, each side
    Rect frame;    // the whole control, edge and all, in its window's client area
};

// The grid's control: a single sunken edge around a client area of cells,
// which it puts on the screen from the core's picture of them, and the
// keyboard focus, whose typed characters it hands to Typed.
class Grid {
public:
    explicit Grid(platform::StringGrid& grid, Application& application);
    virtual ~Grid() = default;

    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

    // Device pixels per pixel of the layout where the grid paints: the
    // cells' picture is made in those pixels.
    virtual double Density() const = 0;
    // The control's place or size in the window has changed: it takes
    // Geometry().
    virtual void BoundsChanged() = 0;
    // The whole control is to be painted again, soon.
    virtual void Invalidate() = 0;
    // These parts of the cells (in the picture's pixels) are to be painted
    // again, now or from the loop. The core asks only between handlers.
    virtual void Repaint(const std::vector<Rect>& runs) = 0;
    // A cell holding `text`, drawn the grid's own way: its background, then
    // the text in `pen` and the window's font, clipped to the cell.
    virtual detail::Pixels TextCell(const std::string& text, int width, int height, std::uint32_t background,
                                    std::uint32_t pen) = 0;

protected:
    // What the core offers the toolkit's grid:
    const platform::StringGrid& Cells() const { return grid_; }
    // Where the control and its cells lie, at its density.
    GridGeometry Geometry() const;
    // Where the layout puts the control, in the layout's pixels.
    const Rect& LaidOut() const;
    // The grid's colour, 0xffRRGGBB, as the desktop shows it now.
    std::uint32_t Background() const;
    // Paints every cell that one of `rects` touches, row by row, the
    // grid's own way and then through OnDrawCell, and only those; returns
    // the picture of all the cells, from the client area's top left.
    const detail::Pixels& PaintCells(const std::vector<Rect>& rects) { return painter_.Paint(rects); }
    // Paints every cell, and forgets the cells written so far: they are
    // painted with the rest.
    const detail::Pixels& PaintAllCells();
    // The cells as last painted.
    const detail::Pixels& Picture() const { return painter_.Picture(); }
    // The cells the last painting painted, each once, by their index in the
    // grid, row by row and left to right.
    const std::vector<std::size_t>& PaintedCells() const { return painter_.Painted(); }
    // The grid's font or its density has changed: text cells are drawn anew.
    void TextLooksChanged() { painter_.FontChanged(); }
    // A character typed while the grid has the keyboard focus, one UTF-16
    // unit: handed to OnKeyPress, the changed cells repainted after it.
    void Typed(char16_t key);

private:
    friend class platform::StringGrid;
    platform::StringGrid& grid_;
    Application& application_;
    detail::GridPainter painter_;
};

} // namespace port

} // namespace platform
