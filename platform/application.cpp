// The application object's rules, the same whatever the toolkit beneath.

#include "platform/application.h"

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

Application::Application(const char* program_path)
    : Application([program_path](Application& application) { return port::StartToolkit(application, program_path); })
{
}

Application::Application(const ToolkitMaker& make_toolkit)
    : toolkit_(make_toolkit(*this)),
      title_(toolkit_->Title()),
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
    if (main_form_ == nullptr)
        main_form_ = &form;
}

void Application::FormDestroyed(Form& form)
{
    if (main_form_ == &form)
        main_form_ = nullptr;
}

namespace port {

void Toolkit::ReportError(std::string_view message) { application_.HandleException(message); }

void Window::CloseRequested() { form_.App().Terminate(); }

} // namespace port

} // namespace platform
