// The application over the page: one event loop, in the program, that waits
// for the page without holding the browser up. The page's events (typed
// characters, a change of density) and the layer's posted tasks wait in one
// queue, in the order they came; the timers' periods are kept here, against
// the page's clock.

#include "platform/application.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/detail/dispatch.h"
#include "platform/detail/grid_painter.h"
#include "platform/form.h"
#include "platform/web/event_loop.h"
#include "platform/web/page.h"

#include <emscripten.h>

// The program's two waits. Each gives the browser its thread back until it
// ends: the program's stack is unwound, and wound back afterwards.
// clang-format off

// Until the page hands the program something (a key, a change of density)
// or `timeout_ms` has passed (never where it is negative).
EM_ASYNC_JS(void, tela_page_wait, (double timeout_ms), {
    await new Promise(resolve => {
        // Timeouts are whole milliseconds: rounded up, so as never to wake
        // before a period has ended.
        const timer = timeout_ms >= 0 ? setTimeout(() => telaPage.wake(), Math.ceil(timeout_ms)) : 0;
        telaPage.waiting = () => {
            clearTimeout(timer);
            resolve();
        };
    });
});

// Until the player dismisses the modal box.
EM_ASYNC_JS(void, tela_page_message_box, (const char* text, const char* caption, int error_sign), {
    await telaPage.messageBox(UTF8ToString(text), UTF8ToString(caption), !!error_sign);
});
// clang-format on

namespace platform {

namespace {


bool loop_ended = false;

double NextDue()
{
    double due = web::kNever;
    for (const web::TimerSource* timer : web::Timers())
        due = std::min(due, timer->Due());
    return due;
}

} // namespace

struct Application::Impl {};

void Application::ImplDeleter::operator()(Impl* impl) const { delete impl; }

Application::Application(const char* program_path) : impl_(new Impl)
{
    // The page names the program; its name is the file's, without folders.
    const std::string path = program_path != nullptr ? program_path : "tela";
    title_ = path.substr(path.find_last_of('/') + 1);
}

int Application::RunLoop()
{
    // A loop ended before it runs (the program quit from a handler called
    // outside it) ends at once; once ended, it may run again.
    while (!loop_ended)
        HandleMessage();
    loop_ended = false;
    tela_page_ended();
    return 0;
}

void Application::EndLoop() { loop_ended = true; }

void Application::ProcessMessages()
{
    // What came before this turn, in its order; what those tasks post waits
    // for the next turn.
    for (std::size_t waiting = web::Tasks().size(); waiting > 0 && !web::Tasks().empty() && !loop_ended; --waiting) {
        std::function<void()> task = std::move(web::Tasks().front());
        web::Tasks().pop_front();
        task();
    }
    // Then the timers whose period has ended, each once. A tick may stop,
    // start or destroy timers: only those still watched tick.
    const double now = web::NowMs();
    const std::vector<web::TimerSource*> timers = web::Timers();
    for (web::TimerSource* timer : timers) {
        if (loop_ended)
            break;
        if (std::find(web::Timers().begin(), web::Timers().end(), timer) != web::Timers().end() && timer->Due() <= now)
            timer->Tick();
    }
}

void Application::HandleMessage()
{
    if (web::Tasks().empty()) {
        const double due = NextDue();
        const double now = web::NowMs();
        if (due > now)
            tela_page_wait(due == web::kNever ? -1.0 : due - now);
    }
    ProcessMessages();
}

void Application::Post(std::function<void()> task) { web::PostTask(std::move(task)); }

std::uint32_t detail::Rgb(const Color& color)
{
    switch (color.role) {
    case Color::Role::ButtonFace:
        return 0xff000000u | static_cast<std::uint32_t>(tela_page_rgb("ButtonFace"));
    case Color::Role::WindowText:
        return 0xff000000u | static_cast<std::uint32_t>(tela_page_rgb("ButtonText"));
    case Color::Role::Fixed:
        break;
    }
    return 0xff000000u | static_cast<std::uint32_t>(color.red << 16 | color.green << 8 | color.blue);
}

int Application::ShowMessageBox(std::string_view text, std::string_view caption, unsigned flags)
{
    // A desktop's box runs a loop of its own, in which the window repaints
    // what the handler showing the box had changed so far; here the program
    // waits without a loop, so those cells are painted before it waits.
    detail::RepaintChangedCells();
    tela_page_message_box(std::string(text).c_str(), std::string(caption).c_str(), (flags & MB_ICONERROR) != 0);
    return IDOK;
}

} // namespace platform
