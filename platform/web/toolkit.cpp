// The page started for the program: its name, the system's colours and the
// page's box.

#include "platform/web/toolkit.h"

#include "platform/web/page.h"

#include <emscripten.h>

// Until the player dismisses the modal box: the program's stack is unwound,
// the browser keeps its thread, and the stack is wound back afterwards.
// clang-format off
EM_ASYNC_JS(void, tela_page_message_box, (const char* text, const char* caption, int error_sign), {
    await telaPage.messageBox(UTF8ToString(text), UTF8ToString(caption), !!error_sign);
});
// clang-format on

namespace platform {

namespace web {

namespace {

Toolkit* current = nullptr;

} // namespace

Toolkit::Toolkit(Application& application, const char* program_path) : port::Toolkit(application)
{
    // The page names the program; its name is the file's, without folders.
    const std::string path = program_path != nullptr ? program_path : "tela";
    title_ = path.substr(path.find_last_of('/') + 1);
    current = this;
}

Toolkit::~Toolkit()
{
    if (current == this)
        current = nullptr;
}

Toolkit* Toolkit::Current() { return current; }

std::string Css(const Color& color)
{
    switch (color.role) {
    case Color::Role::ButtonFace:
        return "ButtonFace";
    case Color::Role::WindowText:
        return "ButtonText";
    case Color::Role::Fixed:
        break;
    }
    return "rgb(" + std::to_string(color.red) + ", " + std::to_string(color.green) + ", " +
           std::to_string(color.blue) + ")";
}

std::uint32_t Toolkit::SystemColor(Color::Role role)
{
    return 0xff000000u | static_cast<std::uint32_t>(tela_page_rgb(Css(Color{0, 0, 0, role}).c_str()));
}

void Toolkit::ShowMessageBox(port::Window* /*owner*/, std::string_view text, std::string_view caption,
                             bool error_sign)
{
    // A desktop's box runs a loop of its own, which repaints the window
    // behind it; here the program waits without one, so what the handler
    // showing the box has changed goes on the board before it waits.
    PaintBoards();
    tela_page_message_box(std::string(text).c_str(), std::string(caption).c_str(), error_sign);
}

} // namespace web

std::unique_ptr<port::Toolkit> port::StartToolkit(Application& application, const char* program_path)
{
    return std::make_unique<web::Toolkit>(application, program_path);
}

} // namespace platform
