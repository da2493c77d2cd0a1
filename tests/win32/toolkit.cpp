// The tests' hands and eyes on Windows: the messages the keyboard would
// bring, posted to the real windows; windows read back from their pixels;
// the system's message box found and looked at from inside its own loop.

#include "tests/toolkit.h"

#include "platform/win32/win32_support.h"

#include <chrono>
#include <map>
#include <thread>

#include "tests/support.h"

namespace tests {

namespace {

using platform::win32::Narrow;
using platform::win32::SystemWindow;

// The window that shows a component of the layer.
HWND HandleOf(const platform::Component& component)
{
    struct Search {
        const platform::Component* component;
        HWND found;
    } search{&component, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM searching) -> BOOL {
            auto* search = reinterpret_cast<Search*>(searching);
            if (GetPropW(window, SystemWindow::kComponentProperty) == search->component) {
                search->found = window;
                return FALSE;
            }
            EnumChildWindows(
                window,
                [](HWND child, LPARAM searching) -> BOOL {
                    auto* search = reinterpret_cast<Search*>(searching);
                    if (GetPropW(child, SystemWindow::kComponentProperty) == search->component)
                        search->found = child;
                    return search->found == nullptr;
                },
                searching);
            return search->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Lets the program handle what was posted to it.
void Handle() { application->ProcessMessages(); }

std::string TextOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// The system's message box: a dialog of the thread's, on the screen.
HWND OpenBox()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) -> BOOL {
            if (IsWindowVisible(window) && ClassOf(window) == L"#32770") {
                *reinterpret_cast<HWND*>(found) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

BoxSeen LookAt(HWND box)
{
    BoxSeen seen;
    seen.title = TextOf(box);
    const HWND owner = GetWindow(box, GW_OWNER);
    seen.owned_by_main_window = owner != nullptr && ClassOf(owner) == L"tela.Form";
    seen.modal = owner != nullptr && !IsWindowEnabled(owner);
    seen.any_picture = false;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        const auto style = GetWindowLongPtrW(child, GWL_STYLE);
        if (ClassOf(child) == L"Button") {
            seen.buttons.push_back(TextOf(child));
            seen.any_picture = seen.any_picture || (style & (BS_ICON | BS_BITMAP)) != 0;
        } else if ((style & SS_TYPEMASK) == SS_ICON) {
            seen.any_picture = seen.any_picture || SendMessageW(child, STM_GETICON, 0, 0) != 0;
        } else {
            seen.text += TextOf(child);
        }
    }
    return seen;
}

void PostKey(HWND window, UINT vk)
{
    PostMessageW(window, WM_KEYDOWN, vk, 1);
    PostMessageW(window, WM_KEYUP, vk, 1 | (1u << 30) | (1u << 31));
}

void Dismiss(HWND box, Dismissal how)
{
    HWND ok = nullptr;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) == L"Button")
            ok = child;
    }
    switch (how) {
    case Dismissal::Ok:
        PostMessageW(ok, BM_CLICK, 0, 0);
        break;
    case Dismissal::Return:
        PostKey(GetFocus() != nullptr ? GetFocus() : ok, VK_RETURN);
        break;
    case Dismissal::Space:
        PostKey(ok, VK_SPACE);
        break;
    case Dismissal::Escape:
        PostKey(GetFocus() != nullptr ? GetFocus() : ok, VK_ESCAPE);
        break;
    case Dismissal::CloseButton:
        PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
}

// What WhenBoxOpens waits with: the system's box runs its own loop, which
// hands on the desktop's timer messages, so a thread timer looks in on it.
struct BoxWatch {
    std::function<void(const BoxSeen&)> look;
    Dismissal how;
    UINT_PTR timer;
};
BoxWatch* watching = nullptr;

} // namespace

// The program's manifest asks for per-monitor density awareness; the tests
// have no manifest, so they ask for it here.
void PrepareToolkit() { SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2); }

void Type(platform::StringGrid& grid, std::u16string_view characters)
{
    // What TranslateMessage makes of the keys a player presses.
    const HWND window = HandleOf(grid);
    for (const char16_t character : characters)
        PostMessageW(window, WM_CHAR, character, 1);
    Handle();
}

void PostTyped(platform::StringGrid& grid, char16_t character)
{
    PostMessageW(HandleOf(grid), WM_CHAR, character, 1);
}

// Windows types a character of two units as two WM_CHAR messages.
void TypeOneKey(platform::StringGrid& grid, std::u16string_view character) { Type(grid, character); }

void Press(platform::StringGrid& grid, Key key)
{
    static const std::map<Key, UINT> keys = {
        {Key::Left, VK_LEFT},     {Key::Right, VK_RIGHT},  {Key::Up, VK_UP},         {Key::Down, VK_DOWN},
        {Key::Tab, VK_TAB},       {Key::Escape, VK_ESCAPE}, {Key::Return, VK_RETURN}, {Key::Backspace, VK_BACK},
        {Key::F1, VK_F1},         {Key::Shift, VK_SHIFT}};
    PostKey(HandleOf(grid), keys.at(key));
    Handle();
}

void TypeWithAlt(platform::StringGrid& grid, char16_t letter, bool shift)
{
    // A key pressed with Alt comes as a system key; the loop's TranslateMessage
    // makes a system character of it, not a typed one.
    const HWND window = HandleOf(grid);
    const UINT vk = static_cast<UINT>(letter >= u'a' && letter <= u'z' ? letter - u'a' + u'A' : letter);
    const LPARAM alt_down = 1 | (1 << 29);
    if (shift)
        PostMessageW(window, WM_SYSKEYDOWN, VK_SHIFT, alt_down);
    PostMessageW(window, WM_SYSKEYDOWN, vk, alt_down);
    PostMessageW(window, WM_SYSKEYUP, vk, alt_down | (1u << 30) | (1u << 31));
    Handle();
}

void RunModalLoopFor(int ms)
{
    // As the system's modal loops do: the messages, but none of the
    // program's timers.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

platform::Rect BoundsOf(const platform::Component& control)
{
    const HWND window = HandleOf(control);
    RECT bounds;
    GetWindowRect(window, &bounds);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&bounds), 2);
    return {bounds.left, bounds.top, bounds.right, bounds.bottom};
}

bool OnScreen(const platform::Form& form) { return IsWindowVisible(HandleOf(form)) != FALSE; }

bool FormsHaveACloseButton() { return true; }

void GiveWay() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

void CloseByUser(platform::Form& form) { PostMessageW(HandleOf(form), WM_SYSCOMMAND, SC_CLOSE, 0); }

Picture Grab(platform::Form& form)
{
    const HWND window = HandleOf(form);
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT client;
    GetClientRect(window, &client);
    Picture picture{client.right, client.bottom, {}};

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::uint32_t* bits = nullptr;
    const HDC screen = GetDC(window);
    const HDC memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap =
        CreateDIBSection(memory, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    const HGDIOBJ before = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, picture.width, picture.height, screen, 0, 0, SRCCOPY);
    GdiFlush();
    for (int index = 0; index < picture.width * picture.height; ++index)
        picture.pixels.push_back(0xff000000u | (bits[index] & 0xffffffu));
    SelectObject(memory, before);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return picture;
}

void WhenBoxOpens(std::function<void(const BoxSeen&)> look, Dismissal how)
{
    watching = new BoxWatch{std::move(look), how, 0};
    watching->timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
        const HWND box = OpenBox();
        if (box == nullptr || watching == nullptr)
            return;
        BoxWatch* watch = std::exchange(watching, nullptr);
        KillTimer(nullptr, watch->timer);
        watch->look(LookAt(box));
        Dismiss(box, watch->how);
        delete watch;
    });
}

bool BoxOpen() { return OpenBox() != nullptr; }

} // namespace tests
