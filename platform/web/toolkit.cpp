// The page started for the program: the system's colours, the page's box,
// and the program's event loop in the page. The page's events (typed
// characters, a change of density) and the layer's posted tasks wait in one
// queue, in the order they came. While the loop runs, the page drives it: at
// each wake-up (an event, or the timers' deadline) it asks the program for a
// turn, which does what is waiting and hands back its next deadline: the
// browser keeps its thread between turns, and the program's stack is not
// unwound and wound back for each of them.

#include "platform/web/toolkit.h"

#include <string>

#include "platform/runtime.h"
#include "platform/web/page.h"

namespace platform {

namespace web {

namespace {

Toolkit* current = nullptr;

// The system's colour as the page shows it now, by its CSS name, so that
// the page follows the system's light or dark colours as they change.
std::uint32_t Css(const char* name) { return static_cast<std::uint32_t>(tela_page_rgb(name)); }

// `b` mixed into `a`, a `part` of it.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double part)
{
    std::uint32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double channel = (a >> shift & 0xff) * (1 - part) + (b >> shift & 0xff) * part;
        mixed |= static_cast<std::uint32_t>(channel + 0.5) << shift;
    }
    return mixed;
}

} // namespace

Toolkit::Toolkit(Application& application) : port::Toolkit(application) { current = this; }

Toolkit::~Toolkit()
{
    if (current == this)
        current = nullptr;
}

Toolkit* Toolkit::Current() { return current; }

// A page has its face's colour and its text's, but no colours for a sunken
// edge: those are the face's shaded towards the text (by a third for the
// shadow, a half for the dark one, a twentieth for the light) and the
// page's own background for the highlight, as the desktop's are in its
// light theme.
std::uint32_t Toolkit::SystemColor(Color::Role role)
{
    const std::uint32_t face = Css("ButtonFace");
    const std::uint32_t text = Css("ButtonText");
    std::uint32_t colour = 0;
    switch (role) {
    case Color::Role::ButtonFace:
        colour = face;
        break;
    case Color::Role::WindowText:
        colour = text;
        break;
    case Color::Role::Shadow:
        colour = Mix(face, text, 0.33);
        break;
    case Color::Role::Highlight:
        colour = Css("Canvas");
        break;
    case Color::Role::DarkShadow:
        colour = Mix(face, text, 0.56);
        break;
    case Color::Role::Light:
        colour = Mix(face, text, 0.05);
        break;
    case Color::Role::Fixed:
        break;
    }
    return 0xff000000u | colour;
}

void Toolkit::ShowMessageBox(port::Window* /*owner*/, std::string_view text, std::string_view caption,
                             bool error_sign)
{
    // A desktop's box runs a loop of its own, which repaints the window
    // behind it; here the program waits without one, so what the handler
    // showing the box has changed goes on the board before it waits.
    PresentBoards();
    tela_page_message_box(std::string(text).c_str(), std::string(caption).c_str(), error_sign);
}

void Toolkit::RunLoop()
{
    if (turning_) {
        // A loop run by a handler waits inside the handler's turn.
        while (!loop_ended_)
            WaitAndProcess();
    } else if (!loop_ended_) {
        // A loop ended before it runs (the program quit from a handler
        // called outside it) ends at once; once ended, it may run again.
        driven_ = true;
        tela_page_drive();
        driven_ = false;
    }
    loop_ended_ = false;
    tela_page_ended();
}

void Toolkit::Turn()
{
    // A turn is already under way, waiting for the box or for the page
    // inside a handler: what came meanwhile waits for it.
    if (!driven_ || turning_)
        return;
    turning_ = true;
    do
        ProcessWaiting();
    while (!loop_ended_ && !MustWait());
    turning_ = false;
    if (loop_ended_)
        tela_page_last_turn();
    else
        tela_page_next_turn(PageDeadline());
}

void Toolkit::ProcessWaiting()
{
    // What came before this turn, in its order; what those tasks post waits
    // for the next turn.
    for (std::size_t waiting = tasks_.size(); waiting > 0 && !tasks_.empty() && !loop_ended_; --waiting) {
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        task();
    }
    if (!loop_ended_ && MonotonicNanoseconds() >= wake_at_)
        port::report::TimersDue(App());
}

bool Toolkit::MustWait() const
{
    return tasks_.empty() && (wake_at_ == port::kNoDeadline || wake_at_ > MonotonicNanoseconds());
}

double Toolkit::PageDeadline() const
{
    return wake_at_ == port::kNoDeadline ? -1.0 : static_cast<double>(wake_at_) / 1e6;
}

void Toolkit::WaitAndProcess()
{
    if (MustWait())
        tela_page_wait(PageDeadline());
    ProcessWaiting();
}

} // namespace web

std::unique_ptr<port::Toolkit> port::StartToolkit(Application& application, const char* /*program_path*/)
{
    return std::make_unique<web::Toolkit>(application);
}

} // namespace platform
