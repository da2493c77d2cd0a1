#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {

class Form;

// Flags and result of Application::MessageBox.
inline constexpr unsigned MB_OK = 0;  // one OK button, no icon
inline constexpr int IDOK = 1;

// The application object: starts the toolkit, owns the windows the program
// creates, runs the event loop and shows message boxes.
class Application {
public:
    // Starts the toolkit. The program takes no command line: only its own
    // path is passed on, for the name the desktop shows. Where no window can
    // be opened (no display), it prints one line on standard error and the
    // process ends with status 1.
    explicit Application(const char* program_path);
    ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Creates a window the application owns until Run ends. The first window
    // created is the main window.
    template <class F>
    F& CreateForm()
    {
        auto form = std::make_unique<F>(*this);
        F& created = *form;
        owned_forms_.push_back(std::move(form));
        return created;
    }

    // Shows the main window (its OnShow runs before it is on the screen), then
    // runs the event loop until Terminate's request arrives, and destroys the
    // windows. Returns the loop's exit status, 0.
    int Run();

    // Asks the event loop to stop. The caller runs on to its end; the loop
    // stops when it takes the request, after the events queued before it.
    // From the request on, the program is quitting: typed characters and
    // timer ticks are no longer handed to the program, windows still paint.
    void Terminate();
    bool Quitting() const;

    // A modal box over the main window. Waits until the user dismisses it.
    int MessageBox(std::string_view text, std::string_view caption, unsigned flags);

    // Where message boxes go: by default the desktop's real box. A test can
    // put its own in; the previous one is returned.
    using MessageBoxHandler =
        std::function<int(std::string_view text, std::string_view caption, unsigned flags)>;
    MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

private:
    friend class Form;
    void FormCreated(Form& form);
    void FormDestroyed(Form& form);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::unique_ptr<Form>> owned_forms_;
    Form* main_form_ = nullptr;
    MessageBoxHandler message_box_;
};

} // namespace platform
