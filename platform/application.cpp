// The application object's rules, the same whatever the toolkit beneath.

#include "platform/application.h"

#include <string>
#include <utility>

#include "platform/form.h"

namespace platform {

Application::~Application() = default;

int Application::Run()
{
    if (main_form_ != nullptr)
        main_form_->Show();
    const int status = RunLoop();
    quit_requested_ = false;
    error_waiting_ = false;
    owned_forms_.clear();
    return status;
}

void Application::Terminate()
{
    if (quit_requested_)
        return;
    quit_requested_ = true;
    // Posted, so that it waits behind what is already in the queue.
    Post([] { EndLoop(); });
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
    Post([this, text = std::string(message)] {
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

} // namespace platform
