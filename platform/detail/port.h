#pragma once

// The seam between the layer's shared core and a toolkit. A port of the
// layer to another toolkit is written from this header alone: it implements
// the four classes below and StartToolkit, in files of its own
// (platform/<toolkit>/), tells the core what happens through the reports at
// the end, and nothing else. Every virtual with a body here is one a port
// may leave as it is.
//
// The core paints, the port presents. The core keeps every rule that is the
// same whatever the toolkit, once:
//   - the board's whole picture in the screen's own pixels: its sunken edge
//     in the desktop's colours, its cells (each the grid's own way, its
//     text inset by detail::kTextInset, then through OnDrawCell), the
//     grid's colour beyond them; and what changed of it, as fills of one
//     colour and parts of the picture (detail/grid_painter.h);
//   - the geometry at a density, and the whole sequence when it changes: the
//     window's client area, the board's place, its text drawn anew, the
//     whole board presented again (form.cpp, string_grid.cpp);
//   - the rounding between the screen's pixels and the layout's (Layout*
//     below);
//   - which typed characters reach the program (KeyReachesTheProgram);
//   - the keyboard focus: to the first control that takes it, when the
//     window shows and whenever it is activated;
//   - when a handler may run, the changed cells presented once it returns,
//     quitting, and the error box's order (application.cpp, dispatch.h);
//   - whether a timer runs, when its ticks are due, late periods merging,
//     the hold while the program's page is hidden (interval_timer.cpp);
//   - the program's title, and the one line that says a window cannot be
//     opened (application.cpp);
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

    // Runs `task` from the event loop, after the events already waiting;
    // also while a loop of the system's own runs (a modal box, a window
    // being moved).
    virtual void Post(std::function<void()> task) = 0;

    // Runs the event loop until EndLoop's request is taken; the tasks posted
    // before the request run first. A request taken by a loop nested inside
    // (a box's, the system's while a window is moved) ends the outer loop
    // too, once the nested one has returned: no quit is ever lost.
    virtual void RunLoop() = 0;
    virtual void EndLoop() = 0;

    // Handles every event waiting now and returns without waiting for more.
    virtual void ProcessWaiting() = 0;
    // Waits until an event comes (input, a posted task, the wake-up below),
    // then handles what has come.
    virtual void WaitAndProcess() = 0;

    // The loop reports TimersDue once the clock has reached `deadline`,
    // after the input already waiting; also while the system runs a loop of
    // its own, and while a modal box of the layer's is open. Each call
    // replaces the one before; kNoDeadline asks for none. Reporting early,
    // or more than once, does no harm.
    virtual void WakeAt(Deadline deadline) = 0;

    // A modal box over `owner` (or over nothing) with the text, one OK
    // button and the desktop's error sign where asked; returns once the
    // player has dismissed it (OK, Return, Space, Escape, its close button).
    // Meanwhile the loop goes on: posted tasks run, the timers' wake-up
    // comes, windows are presented and exposed. (The browser's page has no
    // loop under its box: there the box holds both until it closes, and the
    // periods that passed make one tick after it.)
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

private:
    Application& application_;
};

// Starts the toolkit for the application. Where no window can be opened
// (no display), it reports CannotOpenAWindow, which does not return.
std::unique_ptr<Toolkit> StartToolkit(Application& application, const char* program_path);

// The one line that says no window can be opened, and why: for a port that
// also shows it in a box of the system's, where it can.
std::string CannotOpenAWindowLine(std::string_view why);

class Label;
class Grid;

// A form's top-level window: a frame placed by the desktop, its client area
// sized by the core in the screen's pixels. Without a maximise button, it
// is maximised on no desktop: where the desktop has no other sign of that
// (Wayland, X11 window managers that pass over Motif's hints), the port
// holds the window at its client area. Closing it is reported
// (CloseAsked), and so is every change of its density (DensityChanged) and
// its activation (Activated).
class Window {
public:
    explicit Window(Form& form) : form_(form) {}
    virtual ~Window() = default;

    // The screen's pixels to one of the layout's where the window is now:
    // 1.0 at 96 dots per inch.
    virtual double Density() const = 0;
    virtual void SetCaption(std::string_view caption) = 0;
    // The client area, in the screen's pixels. A toolkit that counts in
    // layout pixels takes LayoutLength of each.
    virtual void SetClientArea(int width, int height) = 0;
    // The title bar's buttons, and with them whether the window may be
    // maximised. A window on the screen stays there.
    virtual void SetBorderIcons(BorderIcons /*icons*/) {}
    // The window's face, 0xffRRGGBB: its background, where nothing else is
    // painted, and what the window system shows before the program paints.
    virtual void SetFace(std::uint32_t colour) = 0;
    // Makes the window visible; nothing more for a window already visible.
    virtual void Show() = 0;

    virtual std::unique_ptr<Label> MakeLabel(platform::Label& label) = 0;
    virtual std::unique_ptr<Grid> MakeGrid(platform::StringGrid& grid) = 0;

    Form& TheForm() const { return form_; }

private:
    Form& form_;
};

// A caption on a window, on the window's face in the desktop's text colour,
// in layout pixels (the toolkit scales them, or the port, at the window's
// density). It never takes the keyboard focus.
class Label {
public:
    virtual ~Label() = default;
    // Its top left corner in the window's client area.
    virtual void SetPlace(int left, int top) = 0;
    virtual void SetFont(const Font& font) = 0;
    // It sizes itself to the caption, growing to the right from its left
    // edge, by the time the window next paints.
    virtual void SetCaption(std::string_view caption) = 0;
    // The window's density has changed: a port that counts in the screen's
    // pixels places and sizes the label anew.
    virtual void DensityChanged() {}
};

// Rectangles of one colour, in the screen's pixels of a control's picture.
struct Fills {
    std::uint32_t colour = 0;  // 0xffRRGGBB
    std::vector<Rect> rects;
};

// What changed on a control's picture since it was last presented: the
// parts of one colour as fills, a colour at a time (a board has few, each
// set once), and the rest as rectangles of the picture.
struct Changes {
    std::vector<Fills> fills;
    std::vector<Rect> parts;
};

// The grid's control: a surface of the screen's pixels where the core puts
// it, which shows the core's picture of the control (edge and all), and the
// keyboard focus. Typed characters are reported (Typed).
class Grid {
public:
    explicit Grid(platform::StringGrid& grid) : grid_(grid) {}
    virtual ~Grid() = default;

    Grid(const Grid&) = delete;
    Grid& operator=(const Grid&) = delete;

    // The control's place in its window's client area, edge and all, in
    // the screen's pixels.
    virtual void Place(const Rect& frame) = 0;
    // Puts these changes of `picture` (the whole control, from its top
    // left) on the surface, the cheapest way the toolkit has.
    virtual void Present(const detail::Pixels& picture, const Changes& changes) = 0;
    // Changes wait to be presented: by default they are, at once. A toolkit
    // that shows a surface's changes only at its next frame (the browser)
    // asks for that frame here, and reports FrameDue then.
    virtual void ChangesWaiting();
    // Draws `text` in `font` at `density` (its height is in layout pixels)
    // and the colour `pen` into `pixels`, its top left at (x, y), clipped to
    // the picture.
    virtual void DrawText(detail::Pixels& pixels, int x, int y, std::string_view text, const Font& font,
                          double density, std::uint32_t pen) = 0;
    // Takes the keyboard focus.
    virtual void Focus() {}

    platform::StringGrid& TheGrid() const { return grid_; }

private:
    platform::StringGrid& grid_;
};

// A length in the screen's pixels as the layout's: the fewest layout pixels
// that cover it at `density`. A rectangle likewise: the smallest of layout
// pixels that covers it.
int LayoutLength(int pixels, double density);
Rect LayoutCover(const Rect& pixels, double density);

// Which keys a port reports as typed: a character, one UTF-16 unit at a
// time, with whether Alt (or the menu key of the system) was held. The core
// decides what reaches the program.
bool KeyReachesTheProgram(char16_t unit, bool alt);

// What a port reports to the core: everything that happens on its side.
namespace report {

// A character typed while the grid has the keyboard focus.
void Typed(Grid& grid, char16_t unit, bool alt);
// The player asks to close the window (its close box, its menu, the
// desktop's keystroke).
void CloseAsked(Window& window);
// The window's density has changed (another screen, a change of the
// screen's scale, the browser's zoom).
void DensityChanged(Window& window);
// The window has become the active one.
void Activated(Window& window);
// The desktop's colours have changed (a new theme, light to dark).
void ThemeChanged(Application& application);
// The program's page is hidden or shown again: the timers hold still
// meanwhile, each keeping the time it had left.
void Visible(Application& application, bool visible);
// The deadline given to WakeAt has come.
void TimersDue(Application& application);
// The grid's surface needs painting again (uncovered, say): the whole
// picture, up to date, to present from.
const detail::Pixels& Exposed(Grid& grid);
// The toolkit's frame, asked for by ChangesWaiting, has come: the grid's
// changes are presented now.
void FrameDue(Grid& grid);
// An error that reached the toolkit's own code from a handler: shown as a
// failing handler's is.
void Error(Application& application, std::string_view message);
// No window can be opened (no display, say): CannotOpenAWindowLine goes to
// the standard error and the process ends with status 1.
[[noreturn]] void CannotOpenAWindow(std::string_view why);

} // namespace report

} // namespace port

} // namespace platform
