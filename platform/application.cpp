// The application object's rules, the same whatever the toolkit beneath.

#include "platform/application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/detail/dispatch.h"
#include "platform/detail/port.h"
#include "platform/form.h"

namespace platform {

port::Toolkit& detail::ToolkitOf(Application& application) { return *application.toolkit_; }

std::uint32_t detail::Rgb(Application& application, const Color& color)
{
    if (color.role != Color::Role::Fixed)
        return ToolkitOf(application).SystemColor(color.role);
    return 0xff000000u | static_cast<std::uint32_t>(color.red) << 16 | static_cast<std::uint32_t>(color.green) << 8 |
           static_cast<std::uint32_t>(color.blue);
}

namespace {

// The program's name, as the desktop shows it, from the path it was started
// by: its file's name, without the folders or a ".exe".
std::string TitleOf(std::string_view path)
{
    path = path.substr(path.find_last_of("/\\") == std::string_view::npos ? 0 : path.find_last_of("/\\") + 1);
    const std::string_view exe = ".exe";
    if (path.size() > exe.size() &&
        std::equal(exe.begin(), exe.end(), path.end() - exe.size(), [](char a, char b) {
            return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
        }))
        path.remove_suffix(exe.size());
    return path.empty() ? "tela" : std::string(path);
}

// The title, for the line that says no window can be opened, which may come
// before the application is whole.
std::string& ProgramTitle()
{
    static auto* title = new std::string("tela");
    return *title;
}

} // namespace

Application::Application(const char* program_path)
    : Application([program_path](Application& application) { return port::StartToolkit(application, program_path); },
                  program_path)
{
}

Application::Application(const ToolkitMaker& make_toolkit, const char* program_path)
    : title_((ProgramTitle() = TitleOf(program_path != nullptr ? program_path : "tela"))),
      toolkit_(make_toolkit(*this)),
      message_box_([this](std::string_view text, std::string_view caption, unsigned flags) {
          port::Window* owner = main_form_ != nullptr ? main_form_->window_.get() : nullptr;
          toolkit_->ShowMessageBox(owner, text, caption, (flags & MB_ICONERROR) != 0);
          return IDOK;
      })
{
}

// The windows, declared after the toolkit, go before it.
Application::~Application() = default;

int Application::Run()
{
    if (main_form_ != nullptr)
        main_form_->Show();
    toolkit_->RunLoop();
    quit_requested_ = false;
    error_waiting_ = false;
    owned_forms_.clear();
    return 0;
}

void Application::ProcessMessages() { toolkit_->ProcessWaiting(); }

void Application::HandleMessage() { toolkit_->WaitAndProcess(); }

void Application::Terminate()
{
    if (quit_requested_)
        return;
    quit_requested_ = true;
    // Posted, so that it waits behind what is already in the queue.
    toolkit_->Post([this] { toolkit_->EndLoop(); });
}

bool Application::Quitting() const { return quit_requested_; }

void Application::HandleException(std::string_view message)
{
    if (error_waiting_)
        return;  // a box is already on its way or open: one is enough
    error_waiting_ = true;
    // Shown from the loop, not from inside the handler's event: a modal box
    // runs a loop of its own, which would otherwise run inside a timer's
    // tick or a paint.
    toolkit_->Post([this, text = std::string(message)] {
        try {
            MessageBox(text, title_, MB_OK | MB_ICONERROR);
        } catch (...) {
            // The box itself failed: there is nowhere left to show an
            // error, and the program goes on without it.
        }
        error_waiting_ = false;
    });
}

bool Application::HandlersLive() const { return !Quitting() && !error_waiting_; }

int Application::MessageBox(std::string_view text, std::string_view caption, unsigned flags)
{
    // What the running handler has changed so far shows behind the box: the
    // box's loop repaints it while the handler waits.
    detail::RepaintChangedCells();
    return message_box_(text, caption, flags);
}

Application::MessageBoxHandler Application::SetMessageBoxHandler(MessageBoxHandler handler)
{
    return std::exchange(message_box_, std::move(handler));
}

void Application::FormCreated(Form& form)
{
    forms_.push_back(&form);
    if (main_form_ == nullptr)
        main_form_ = &form;
}

void Application::FormDestroyed(Form& form)
{
    std::erase(forms_, &form);
    if (main_form_ == &form)
        main_form_ = nullptr;
}

namespace port {

void report::Error(Application& application, std::string_view message) { application.HandleException(message); }

// Every window's face, and every board, edge and all, in the new colours.
void report::ThemeChanged(Application& application)
{
    for (Form* form : application.forms_) {
        form->ShowFace();
        form->LayPartsOutAgain();
    }
}

void report::CannotOpenAWindow(std::string_view why)
{
    std::fprintf(stderr, "%s\n", CannotOpenAWindowLine(why).c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

std::string CannotOpenAWindowLine(std::string_view why)
{
    return ProgramTitle() + ": cannot open a window: " + std::string(why);
}

} // namespace port

} // namespace platform
