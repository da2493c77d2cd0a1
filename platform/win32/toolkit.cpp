// Windows started for the program: its name, the mark that it runs, the
// desktop's colours and the system's message box.

#include "platform/win32/toolkit.h"

#include <filesystem>

namespace platform {

namespace win32 {

namespace {

std::string ProgramName()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(path).stem().string();
}

} // namespace

Toolkit::Toolkit(Application& application)
    : port::Toolkit(application),
      title_(ProgramName()),
      loop_([this] { TimersDue(); }),
      running_(CreateMutexW(nullptr, FALSE, (L"Global\\" + Wide(title_) + L".running").c_str()))
{
    ReportErrorsTo([this](std::string_view message) { ReportError(message); });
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
    if (!loop_.ProcessWaiting())
        PostQuitMessage(0);  // for the loop it belongs to
}

void Toolkit::WaitAndProcess()
{
    loop_.Wait();
    ProcessWaiting();
}

std::uint32_t Toolkit::SystemColor(Color::Role role)
{
    const COLORREF value = ToColorRef(Color{0, 0, 0, role});
    return 0xff000000u | (std::uint32_t(GetRValue(value)) << 16) | (std::uint32_t(GetGValue(value)) << 8) |
           GetBValue(value);
}

void Toolkit::ShowMessageBox(port::Window* owner, std::string_view text, std::string_view caption, bool error_sign)
{
    const HWND owner_window = owner != nullptr ? static_cast<FormWindow*>(owner)->Handle() : nullptr;
    // The layer's flags are the system's own: no icon, or the error sign.
    const UINT sign = error_sign ? kMessageBoxErrorSign : 0;
    const SystemLoopScope box_loop(loop_);
    MessageBoxW(owner_window, Wide(text).c_str(), Wide(caption).c_str(), sign);
}

std::unique_ptr<port::Window> Toolkit::MakeWindow(Form& form)
{
    return std::make_unique<FormWindow>(form, App(), loop_);
}

} // namespace win32

std::unique_ptr<port::Toolkit> port::StartToolkit(Application& application, const char* /*program_path*/)
{
    return std::make_unique<win32::Toolkit>(application);
}

} // namespace platform
