/*
 * Makes a form's top-level window, keeps its size, colour and font, and answers its messages; the
 * Form methods at the end mostly pass straight on to that window. Layout sizes are held at 96 dots
 * per inch and scaled by the window's density, so a new density or font is passed on to each
 * registered control. Form and controls point at each other without owning, and whichever is
 * destroyed first takes itself out of the other.
 */
#include "platform/form.h"

#include "platform/application.h"
#include "platform/detail/dispatch.h"
#include "platform/win32/event_loop.h"
#include "platform/win32/form_impl.h"

namespace platform {

namespace win32 {

namespace {

// A sizeable frame with a title bar, and the buttons asked for.
constexpr DWORD kFrame = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
// Has to cover each bit ButtonsFor can set: SetBorderIcons clears this mask first, and a button
// left out of it could never be taken away again.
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

Control::Control(FormWindow& form) : form_(&form) { form.Add(*this); }

Control::~Control()
{
    if (form_ != nullptr)
        form_->Remove(*this);
}

UINT Control::FormDpi() const { return form_ != nullptr ? form_->Dpi() : 96; }

FormWindow::FormWindow(Form& form) : form_(form)
{
    Create(L"tela.Form", kFrame | ButtonsFor({}), 0, Wide(form.Name()).c_str(), nullptr);
    Identify(form);
    // The density can be asked only of a window that exists; until here dpi_ holds its default of
    // 96.
    dpi_ = GetDpiForWindow(Handle());
}

FormWindow::~FormWindow()
{
    // The window goes first, and its controls' windows with it, while the
    // controls still have their form to answer the messages of that.
    if (Handle() != nullptr)
        DestroyWindow(Handle());
    // A control that outlives the form finds a null pointer, so its destructor skips Remove and
    // never touches the list that dies here.
    for (Control* control : controls_)
        control->form_ = nullptr;
}

void FormWindow::SetClientSize(int width, int height)
{
    client_width_ = width;
    client_height_ = height;
    ApplyClientSize();
}

void FormWindow::ApplyClientSize()
{
    // The rectangle starts as the client area and grows outwards by the frame, so left and top
    // turn negative. A client 600 wide with borders of 8 runs from -8 to 608, which makes a window
    // 616 wide.
    RECT frame{0, 0, Scale(client_width_, dpi_), Scale(client_height_, dpi_)};
    AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_EXSTYLE)), dpi_);
    SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::SetBorderIcons(BorderIcons icons)
{
    const LONG_PTR kept = GetWindowLongPtrW(Handle(), GWL_STYLE) & ~static_cast<LONG_PTR>(kButtons);
    SetWindowLongPtrW(Handle(), GWL_STYLE, kept | static_cast<LONG_PTR>(ButtonsFor(icons)));
    // Windows keeps the old frame after a style change until SWP_FRAMECHANGED makes it work the
    // frame out again.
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
    // The density is the same as before; the call is made because ChangeDpi also builds the
    // controls' fonts anew, from the font just stored.
    for (Control* control : controls_)
        control->ChangeDpi(dpi_);
}

void FormWindow::Show()
{
    if (IsWindowVisible(Handle()))
        return;
    // OnShow runs before the window is on the screen.
    detail::Dispatch(form_.App(), form_.OnShow, &form_);
    // SW_SHOWDEFAULT follows the show state the program was started with, such as minimised from a
    // shortcut, so it is used for the first showing only.
    ShowWindow(Handle(), shown_ ? SW_SHOW : SW_SHOWDEFAULT);
    shown_ = true;
    // SetFocus would activate a window that is not active, so the focus is left alone unless the
    // form already has the activation.
    if (GetActiveWindow() == Handle())
        FocusFirstControl();
}

void FormWindow::FocusFirstControl()
{
    for (HWND child = GetWindow(Handle(), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const auto style = GetWindowLongPtrW(child, GWL_STYLE);
        // The style bit tells of the child alone; IsWindowVisible would also fail while the form
        // itself is hidden.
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
        // The default handling would put the focus on the form's own window, undoing the choice
        // made above.
        return 0;
    case WM_SETFOCUS:
        FocusFirstControl();
        return 0;
    case WM_CLOSE:
        // Closing is always allowed, and ends the program through the road
        // the end of a game takes too.
        form_.App().Terminate();
        // Not passed on, since the default handling would destroy the window at once.
        return 0;
    case WM_DPICHANGED: {
        // Set before the controls are told, as they may read the density back through FormDpi.
        dpi_ = HIWORD(w);
        for (Control* control : controls_)
            control->ChangeDpi(dpi_);
        const RECT* suggested = reinterpret_cast<const RECT*>(l);
        SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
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
        systems_loop_.emplace();
        break;
    case WM_EXITSIZEMOVE:
    case WM_EXITMENULOOP:
        systems_loop_.reset();
        break;
    default:
        break;
    }
    return Window::HandleMessage(message, w, l);
}

} // namespace win32

Form::Form(Application& application, std::string name)
    : Component(std::move(name)), application_(application), impl_(std::make_unique<Impl>(*this))
{
    // Comes after impl_ is made, so the application is handed a form whose window exists.
    application_.FormCreated(*this);
}

Form::~Form() { application_.FormDestroyed(*this); }

void Form::SetCaption(std::string_view caption) { SetWindowTextW(impl_->window.Handle(), win32::Wide(caption).c_str()); }

std::string Form::Caption() const
{
    // The length leaves out the closing null, hence the one more: a caption of 6 characters gets a
    // buffer of 7, and the count copied cuts it back to 6. An empty caption ends as an empty
    // string.
    std::wstring caption(static_cast<std::size_t>(GetWindowTextLengthW(impl_->window.Handle())) + 1, L'\0');
    caption.resize(static_cast<std::size_t>(
        GetWindowTextW(impl_->window.Handle(), caption.data(), static_cast<int>(caption.size()))));
    return win32::Narrow(caption);
}

void Form::SetClientSize(int width, int height) { impl_->window.SetClientSize(width, height); }
void Form::SetBorderIcons(platform::BorderIcons icons) { impl_->window.SetBorderIcons(icons); }
void Form::SetColor(platform::Color color) { impl_->window.SetColor(color); }
void Form::SetFont(const platform::Font& font) { impl_->window.SetFont(font); }
void Form::Show() { impl_->window.Show(); }

} // namespace platform
