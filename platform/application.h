#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Application;
class Form;

namespace port {
class Toolkit;
namespace report {
void ThemeChanged(Application& application);
} // namespace report
} // namespace port

namespace detail {
// The application's toolkit, for the layer's own sources.
port::Toolkit& ToolkitOf(Application& application);
} // namespace detail

// Flags and result of Application::MessageBox.
inline constexpr unsigned MB_OK = 0;            // one OK button, no icon
inline constexpr unsigned MB_ICONERROR = 0x10;  // with the desktop's error sign
inline constexpr int IDOK = 1;

// The application object: starts the toolkit, owns the windows the program
// creates, runs the event loop and shows message boxes.
class Application {
public:
    // Starts the toolkit. The program takes no command line: only its own
    // path is passed on, for the name the desktop shows. Where no window can
    // be opened (no display), it prints one line on standard error and the
    // process ends with status 1. On Windows the application holds, for its
    // life, the mutex "Global\<Title>.running", by which an installer knows
    // that the program runs.
    explicit Application(const char* program_path);
    // The same on a toolkit of the caller's making (a test's, with a clock it
    // sets), in place of the system's.
    using ToolkitMaker = std::function<std::unique_ptr<port::Toolkit>(Application&)>;
    explicit Application(const ToolkitMaker& make_toolkit, const char* program_path = "tela");
    ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The program's name as the desktop shows it: its file's name, without
    // its folders or a ".exe".
    const std::string& Title() const { return title_; }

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

    // Handles every event that is waiting, due ticks among them, and returns
    // without waiting for more.
    void ProcessMessages();
    // Waits until an event comes (a message, a tick, a posted task), handles
    // what has come, and returns.
    void HandleMessage();

    // Asks the event loop to stop. The caller runs on to its end; the loop
    // stops when it takes the request, after the events queued before it.
    // From the request on, the program is quitting: typed characters and
    // timer ticks are no longer handed to the program, windows still paint.
    void Terminate();
    bool Quitting() const;

    // An error raised by an event handler and not caught there. It is shown
    // in an error box once the event that raised it is done, one box at a
    // time, and the loop goes on. From the error until the box is
    // dismissed, no tick and no typed character is handed to the program;
    // errors raised meanwhile (by painting, say) are not shown again.
    void HandleException(std::string_view message);

    // Whether ticks and typed characters go to the program's handlers now:
    // not once it is quitting, nor while an error waits to be shown.
    bool HandlersLive() const;

    // A modal box over the main window, with the text and one OK button,
    // centred, and a sign if the flags ask for one; wide enough for the
    // caption to show in full beside the buttons a window manager puts in
    // its title bar. Waits until the user dismisses it (OK, Return, Space,
    // Escape or its close button), and returns IDOK.
    int MessageBox(std::string_view text, std::string_view caption, unsigned flags);

    // Where message boxes go: by default the desktop's real box. A test can
    // put its own in; the previous one is returned.
    using MessageBoxHandler =
        std::function<int(std::string_view text, std::string_view caption, unsigned flags)>;
    MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

private:
    friend class Form;
    friend port::Toolkit& detail::ToolkitOf(Application& application);
    friend void port::report::ThemeChanged(Application& application);
    void FormCreated(Form& form);
    void FormDestroyed(Form& form);

    // The toolkit beneath. The windows are declared after it, so they go
    // first.
    std::string title_;
    std::unique_ptr<port::Toolkit> toolkit_;
    std::vector<Form*> forms_;  // every window that exists
    std::vector<std::unique_ptr<Form>> owned_forms_;
    Form* main_form_ = nullptr;
    MessageBoxHandler message_box_;
    bool quit_requested_ = false;
    bool error_waiting_ = false;  // from an error until its box is dismissed
};

} // namespace platform
