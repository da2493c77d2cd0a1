// Windows started for the program: the mark that it runs, the program's
// loop, the desktop's colours and the system's message box.

#include "platform/win32/toolkit.h"

#include "platform/application.h"

namespace platform {

namespace win32 {

Toolkit::Toolkit(Application& application)
    : port::Toolkit(application),
      loop_([this] { port::report::TimersDue(App()); }),
      running_(CreateMutexW(nullptr, FALSE, (L"Global\\" + Wide(application.Title()) + L".running").c_str()))
{
    ReportErrorsTo([this](std::string_view message) { port::report::Error(App(), message); });
}

Toolkit::~Toolkit() { ReportErrorsTo(nullptr); }

void Toolkit::RunLoop()
{
    while (loop_.ProcessWaiting())
        loop_.Wait();
}

void Toolkit::EndLoop() { PostQuitMessage(0); }

void Toolkit::ProcessWaiting()
{
    // A quit request taken here, inside a loop nested in the program's (a
    // box's, or a handler's wait), is the outer loop's: posted again for it.
    if (!loop_.ProcessWaiting())
        PostQuitMessage(0);
}

void Toolkit::WaitAndProcess()
{
    loop_.Wait();
    ProcessWaiting();
}

std::uint32_t Toolkit::SystemColor(Color::Role role)
{
    switch (role) {
    case Color::Role::ButtonFace:
        return FromColorRef(GetSysColor(COLOR_BTNFACE));
    case Color::Role::WindowText:
        return FromColorRef(GetSysColor(COLOR_WINDOWTEXT));
    case Color::Role::Shadow:
        return FromColorRef(GetSysColor(COLOR_BTNSHADOW));
    case Color::Role::Highlight:
        return FromColorRef(GetSysColor(COLOR_BTNHIGHLIGHT));
    case Color::Role::DarkShadow:
        return FromColorRef(GetSysColor(COLOR_3DDKSHADOW));
    case Color::Role::Light:
        return FromColorRef(GetSysColor(COLOR_3DLIGHT));
    case Color::Role::Fixed:
        break;
    }
    return 0xff000000u;
}

void Toolkit::ShowMessageBox(port::Window* owner, std::string_view text, std::string_view caption, bool error_sign)
{
    // The layer's flags are the system's own: no icon, or the error sign.
    const UINT sign = error_sign ? kMessageBoxErrorSign : 0;
    const SystemLoopScope box_loop(loop_);
    MessageBoxW(owner != nullptr ? HandleOf(*owner) : nullptr, Wide(text).c_str(), Wide(caption).c_str(), sign);
}

std::unique_ptr<port::Window> Toolkit::MakeWindow(Form& form) { return win32::MakeWindow(form, App(), loop_); }

} // namespace win32

std::unique_ptr<port::Toolkit> port::StartToolkit(Application& application, const char* /*program_path*/)
{
    return std::make_unique<win32::Toolkit>(application);
}

} // namespace platform
