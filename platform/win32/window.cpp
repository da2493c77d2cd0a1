// A form's window as a window of the system's: its frame and buttons, its
// face, where the keyboard focus goes, its density, and its close box.

#include "platform/win32/toolkit.h"

namespace platform::win32 {

namespace {

// A sizeable frame with a title bar, and the buttons asked for.
constexpr DWORD kFrame = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
constexpr DWORD kButtons = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

DWORD ButtonsFor(BorderIcons icons)
{
    DWORD style = 0;
    if (icons.SystemMenu)
        style |= WS_SYSMENU;
    if (icons.Minimize)
        style |= WS_MINIMIZEBOX;
    if (icons.Maximize)
        style |= WS_MAXIMIZEBOX;
    return style;
}

} // namespace

Control::Control(FormWindow& form) : form_(form) { form.Add(*this); }

Control::~Control() { form_.Remove(*this); }

UINT Control::FormDpi() const { return form_.Dpi(); }

FormWindow::FormWindow(platform::Form& form, Application& application, EventLoop& loop)
    : port::Window(form), application_(application), loop_(loop)
{
    Create(L"tela.Form", kFrame | ButtonsFor({}), 0, Wide(form.Name()).c_str(), nullptr);
    Identify(form);
    dpi_ = GetDpiForWindow(Handle());
}

// The controls have gone before: the window goes alone.
FormWindow::~FormWindow() = default;

void FormWindow::SetCaption(std::string_view caption) { SetWindowTextW(Handle(), Wide(caption).c_str()); }

void FormWindow::ClientSizeChanged() { ApplyClientSize(); }

// The window's frame as it is, around the client area the layout needs:
// the frame's own size is the system's, which need not be what it would
// compute for a density (Wine keeps its frames at 96 dots per inch).
void FormWindow::ApplyClientSize()
{
    const Rect area = ClientAreaAt(dpi_ / 96.0);
    RECT window;
    RECT client;
    GetWindowRect(Handle(), &window);
    GetClientRect(Handle(), &client);
    SetWindowPos(Handle(), nullptr, 0, 0, window.right - window.left + area.Right - client.right,
                 window.bottom - window.top + area.Bottom - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::SetBorderIcons(BorderIcons icons)
{
    const LONG_PTR kept = GetWindowLongPtrW(Handle(), GWL_STYLE) & ~static_cast<LONG_PTR>(kButtons);
    SetWindowLongPtrW(Handle(), GWL_STYLE, kept | static_cast<LONG_PTR>(ButtonsFor(icons)));
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ApplyClientSize();
}

void FormWindow::SetColor(Color color)
{
    color_ = color;
    InvalidateRect(Handle(), nullptr, TRUE);
}

void FormWindow::SetFont(const Font& font)
{
    font_ = font;
    for (Control* control : controls_)
        control->ChangeDpi(dpi_);
}

void FormWindow::Show()
{
    if (IsWindowVisible(Handle()))
        return;
    ShowWindow(Handle(), shown_ ? SW_SHOW : SW_SHOWDEFAULT);
    shown_ = true;
    if (GetActiveWindow() == Handle())
        FocusFirstControl();
}

std::unique_ptr<port::Label> FormWindow::MakeLabel(platform::Label& label) { return win32::MakeLabel(label, *this); }

std::unique_ptr<port::Grid> FormWindow::MakeGrid(platform::StringGrid& grid)
{
    return win32::MakeGrid(grid, application_, *this);
}

void FormWindow::FocusFirstControl()
{
    for (HWND child = GetWindow(Handle(), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const auto style = GetWindowLongPtrW(child, GWL_STYLE);
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && IsWindowEnabled(child)) {
            SetFocus(child);
            return;
        }
    }
}

LRESULT FormWindow::HandleMessage(UINT message, WPARAM w, LPARAM l)
{
    switch (message) {
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(Handle(), &client);
        const OwnedBrush face(Made(CreateSolidBrush(ToColorRef(color_))));
        FillRect(reinterpret_cast<HDC>(w), &client, face.get());
        return 1;
    }
    case WM_ACTIVATE:
        // The focus goes back where it was when the window lost it: to the
        // board, the only control that takes it.
        if (LOWORD(w) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            focused_ = IsChild(Handle(), focus) ? focus : nullptr;
        } else if (focused_ != nullptr && IsWindow(focused_)) {
            SetFocus(focused_);
        } else {
            FocusFirstControl();
        }
        return 0;
    case WM_SETFOCUS:
        FocusFirstControl();
        return 0;
    case WM_CLOSE:
        // Closing is always allowed, and ends the program through the road
        // the end of a game takes too.
        CloseRequested();
        return 0;
    case WM_DPICHANGED: {
        dpi_ = HIWORD(w);
        for (Control* control : controls_)
            control->ChangeDpi(dpi_);
        // The place the system suggests, and the size the layout needs at
        // the new density: the suggestion's, or more for a board of whole
        // cells.
        const RECT* suggested = reinterpret_cast<const RECT*>(l);
        SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        ApplyClientSize();
        return 0;
    }
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
    case WM_SETTINGCHANGE:
        // The desktop's colours are read at every paint; a new theme only
        // needs everything painted again.
        RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        break;
    case WM_ENTERSIZEMOVE:
    case WM_ENTERMENULOOP:
        system_loop_.emplace(loop_);
        break;
    case WM_EXITSIZEMOVE:
    case WM_EXITMENULOOP:
        system_loop_.reset();
        break;
    default:
        break;
    }
    return win32::Window::HandleMessage(message, w, l);
}

} // namespace platform::win32
