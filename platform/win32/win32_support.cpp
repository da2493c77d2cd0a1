#include "platform/win32/win32_support.h"

#include "platform/detail/port.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>


namespace platform::win32 {

std::wstring Wide(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string Narrow(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr,
                        nullptr);
    return narrow;
}

namespace {

bool FaceExists(const std::wstring& face)
{
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    HDC screen = GetDC(nullptr);
    bool found = false;
    EnumFontFamiliesExW(
        screen, &wanted,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
            *reinterpret_cast<bool*>(found) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

// The layout's own face, or the first stand-in this desktop has: Windows has
// the layout's faces, Wine and other desktops mostly do not.
std::wstring FaceFor(const std::string& name)
{
    for (const std::wstring& face : {Wide(name), std::wstring(L"Arial"), std::wstring(L"Liberation Sans"),
                                     std::wstring(L"Tahoma")}) {
        if (FaceExists(face))
            return face;
    }
    return Wide(name);  // the font mapper's choice, then
}

} // namespace

namespace {

GdiAccount account;
// Never destroyed: a device context may go after the program's statics.
std::set<HDC>& LayersDcs()
{
    static auto* dcs = new std::set<HDC>;
    return *dcs;
}

} // namespace

const GdiAccount& GdiObjects() { return account; }

HGDIOBJ Made(HGDIOBJ object)
{
    if (object != nullptr)
        ++account.live;
    return object;
}

HDC Made(HDC dc)
{
    if (dc != nullptr)
        LayersDcs().insert(dc);
    return dc;
}

void GdiObjectDeleter::operator()(HGDIOBJ object) const
{
    // A region is never selected the way fonts, bitmaps and brushes are.
    const DWORD type = GetObjectType(object);
    if (type != OBJ_REGION) {
        for (const HDC dc : LayersDcs()) {
            if (GetCurrentObject(dc, static_cast<UINT>(type)) == object)
                ++account.deleted_while_selected;
        }
    }
    DeleteObject(object);
    --account.live;
}

void DcDeleter::operator()(HDC dc) const
{
    LayersDcs().erase(dc);
    DeleteDC(dc);
}

OwnedFont MakeFont(const Font& font, UINT dpi)
{
    LOGFONTW description{};
    description.lfHeight = -Scale(font.Height, dpi);  // the character's height, without its leading
    description.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
    description.lfCharSet = ANSI_CHARSET;
    description.lfOutPrecision = OUT_DEFAULT_PRECIS;
    description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    description.lfQuality = DEFAULT_QUALITY;
    description.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    FaceFor(font.Name).copy(description.lfFaceName, LF_FACESIZE - 1);
    return OwnedFont(Made(CreateFontIndirectW(&description)));
}

void SystemWindow::Create(const wchar_t* class_name, DWORD style, DWORD extended_style, const wchar_t* title,
                    HWND parent, int x, int y, int width, int height, UINT class_style)
{
    static auto& registered = *new std::set<std::wstring>;  // never destroyed, as the classes are not
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (registered.insert(class_name).second) {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.style = class_style;
        window_class.lpfnWndProc = Procedure;
        window_class.hInstance = instance;
        window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        window_class.lpszClassName = class_name;
        // The program's icon, where it carries one (resource 1), at the
        // sizes of the title bar and the taskbar.
        window_class.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                           GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
        window_class.hIconSm = static_cast<HICON>(LoadImageW(
            instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
        RegisterClassExW(&window_class);
    }
    if (CreateWindowExW(extended_style, class_name, title, style, x, y, width, height, parent, nullptr, instance,
                        this) == nullptr)
        CannotOpenAWindow();
}

namespace {

std::function<void(std::string_view)>& ReportingTo()
{
    static auto* report = new std::function<void(std::string_view)>;
    return *report;
}

// An error that reached the window procedure: the application shows it as
// it shows a failing handler's, rather than let it cross the system's frames.
void Report(std::string_view message)
{
    if (ReportingTo())
        ReportingTo()(message);
}

} // namespace

void ReportErrorsTo(std::function<void(std::string_view)> report) { ReportingTo() = std::move(report); }

void CannotOpenAWindow()
{
    const DWORD error = GetLastError();
    wchar_t* reason = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&reason), 0, nullptr);
    const std::string why = reason != nullptr ? Narrow(reason) : "the window system did not answer.";
    // A program of the desktop has no console to say it on, as a rule: a box
    // says it too.
    MessageBoxW(nullptr, Wide(port::CannotOpenAWindowLine(why)).c_str(), L"tela", kMessageBoxErrorSign);
    port::report::CannotOpenAWindow(why);
}

BITMAPINFO PictureInfo(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

SystemWindow::~SystemWindow()
{
    // The messages of the window's destruction go to no object: this one is
    // half gone already.
    if (Handle() != nullptr) {
        SetWindowLongPtrW(Handle(), GWLP_USERDATA, 0);
        RemovePropW(Handle(), kComponentProperty);
    }
}

void SystemWindow::Identify(const Component& component)
{
    SetPropW(Handle(), kComponentProperty, const_cast<Component*>(&component));
}

LRESULT SystemWindow::HandleMessage(UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcW(Handle(), message, w, l);
}

LRESULT CALLBACK SystemWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<SystemWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        self->handle_.reset(window);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<SystemWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY && self != nullptr) {
        // The window is gone; its object no longer answers for it.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        (void)self->handle_.release();
        return DefWindowProcW(window, message, w, l);
    }
    if (self == nullptr)
        return DefWindowProcW(window, message, w, l);
    try {
        return self->HandleMessage(message, w, l);
    } catch (const std::exception& error) {
        Report(error.what());
    } catch (...) {
        Report("an error of unknown kind");
    }
    return 0;
}

} // namespace platform::win32
