// A form's window as a window of the system's, with its controls: its frame
// and buttons, its face and its density, and what it reports (a close, a
// new density, its activation, a new theme); its labels, drawn in its face;
// and its board, a child window that shows the core's picture of it: the
// changes put on the screen at once through the window's device context,
// each colour's fills with one brush and each part of other pixels as one
// picture, and WM_PAINT kept for exposes.

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/win32/toolkit.h"

#include <imm.h>

namespace platform::win32 {

namespace {

// A sizeable frame with a title bar, and the buttons asked for.
constexpr DWORD kFrame = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN;
constexpr DWORD kButtons = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

DWORD ButtonsFor(BorderIcons icons)
{
    return (icons.SystemMenu ? WS_SYSMENU : 0) | (icons.Minimize ? WS_MINIMIZEBOX : 0) |
           (icons.Maximize ? WS_MAXIMIZEBOX : 0);
}

class FormWindow final : public port::Window, public SystemWindow {
public:
    FormWindow(platform::Form& form, Application& application, EventLoop& loop)
        : port::Window(form), application_(application), loop_(loop)
    {
        Create(L"tela.Form", kFrame | ButtonsFor({}), 0, Wide(form.Name()).c_str(), nullptr);
        Identify(form);
        dpi_ = GetDpiForWindow(Handle());
    }

    UINT Dpi() const { return dpi_; }
    COLORREF Face() const { return face_; }

    double Density() const override { return dpi_ / 96.0; }

    void SetCaption(std::string_view caption) override { SetWindowTextW(Handle(), Wide(caption).c_str()); }

    // The window's frame as it is, around the client area asked for: the
    // frame's own size is the system's, which need not be what it would
    // compute for a density (Wine keeps its frames at 96 dots per inch).
    void SetClientArea(int width, int height) override
    {
        area_ = {width, height};
        RECT window;
        RECT client;
        GetWindowRect(Handle(), &window);
        GetClientRect(Handle(), &client);
        SetWindowPos(Handle(), nullptr, 0, 0, window.right - window.left + width - client.right,
                     window.bottom - window.top + height - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void SetBorderIcons(BorderIcons icons) override
    {
        const LONG_PTR kept = GetWindowLongPtrW(Handle(), GWL_STYLE) & ~static_cast<LONG_PTR>(kButtons);
        SetWindowLongPtrW(Handle(), GWL_STYLE, kept | static_cast<LONG_PTR>(ButtonsFor(icons)));
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetClientArea(area_.cx, area_.cy);
    }

    void SetFace(std::uint32_t colour) override
    {
        face_ = ToColorRef(colour);
        RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }

    void Show() override
    {
        if (IsWindowVisible(Handle()))
            return;
        ShowWindow(Handle(), shown_ ? SW_SHOW : SW_SHOWDEFAULT);
        shown_ = true;
    }

    std::unique_ptr<port::Label> MakeLabel(platform::Label& label) override;
    std::unique_ptr<port::Grid> MakeGrid(platform::StringGrid& grid) override;

protected:
    LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override
    {
        switch (message) {
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(Handle(), &client);
            const OwnedBrush face(Made(CreateSolidBrush(face_)));
            FillRect(reinterpret_cast<HDC>(w), &client, face.get());
            return 1;
        }
        case WM_ACTIVATE:
            if (LOWORD(w) != WA_INACTIVE)
                port::report::Activated(*this);
            return 0;
        case WM_SETFOCUS:
            port::report::Activated(*this);
            return 0;
        case WM_CLOSE:
            port::report::CloseAsked(*this);
            return 0;
        case WM_DPICHANGED: {
            // The place the system suggests; then the size the layout needs
            // at the new density: the suggestion's, or more for a board of
            // whole cells.
            dpi_ = HIWORD(w);
            const RECT* suggested = reinterpret_cast<const RECT*>(l);
            SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            port::report::DensityChanged(*this);
            return 0;
        }
        case WM_SYSCOLORCHANGE:
        case WM_THEMECHANGED:
        case WM_SETTINGCHANGE:
            port::report::ThemeChanged(application_);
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
        return SystemWindow::HandleMessage(message, w, l);
    }

private:
    Application& application_;
    EventLoop& loop_;
    // While the player moves or sizes the window, or has its menu open.
    std::optional<SystemLoopScope> system_loop_;
    UINT dpi_ = 96;
    SIZE area_{};
    COLORREF face_ = GetSysColor(COLOR_BTNFACE);
    bool shown_ = false;
};

// A caption on the form's face, sized to its text, placed at the form's
// density.
class Label final : public port::Label, public SystemWindow {
public:
    Label(const platform::Label& label, FormWindow& form) : form_(form)
    {
        Create(L"tela.Label", WS_CHILD | WS_VISIBLE, 0, L"", form.Handle(), 0, 0, 0, 0);
        Identify(label);
        DensityChanged();
    }

    void SetPlace(int left, int top) override
    {
        left_ = left;
        top_ = top;
        Fit();
    }

    void SetFont(const Font& font) override
    {
        font_ = font;
        DensityChanged();
    }

    void SetCaption(std::string_view caption) override
    {
        caption_ = Wide(caption);
        Fit();
        InvalidateRect(Handle(), nullptr, TRUE);
    }

    void DensityChanged() override
    {
        // The new font is selected before the old one goes: a font still
        // selected into a device context cannot be deleted.
        OwnedFont font = MakeFont(font_, form_.Dpi());
        SelectObject(measure_.get(), font.get());
        handle_font_ = std::move(font);
        Fit();
        InvalidateRect(Handle(), nullptr, TRUE);
    }

protected:
    LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override
    {
        if (message == WM_ERASEBKGND)
            return 1;
        if (message != WM_PAINT)
            return SystemWindow::HandleMessage(message, w, l);
        const Painting painting(Handle());
        const HDC dc = painting.Dc();
        RECT client;
        GetClientRect(Handle(), &client);
        const OwnedBrush face(Made(CreateSolidBrush(form_.Face())));
        FillRect(dc, &client, face.get());
        const HGDIOBJ before = SelectObject(dc, handle_font_.get());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        TextOutW(dc, 0, 0, caption_.c_str(), static_cast<int>(caption_.size()));
        SelectObject(dc, before);
        return 0;
    }

private:
    // Keeps its left edge and top and takes the size of its caption: it grows
    // to the right as the caption grows.
    void Fit()
    {
        SIZE text{};
        GetTextExtentPoint32W(measure_.get(), caption_.c_str(), static_cast<int>(caption_.size()), &text);
        TEXTMETRICW metrics{};
        GetTextMetricsW(measure_.get(), &metrics);
        const UINT dpi = form_.Dpi();
        const RECT wanted{Scale(left_, dpi), Scale(top_, dpi), Scale(left_, dpi) + text.cx,
                          Scale(top_, dpi) + metrics.tmHeight};
        if (!EqualRect(&wanted, &placed_)) {
            placed_ = wanted;
            SetWindowPos(Handle(), nullptr, wanted.left, wanted.top, wanted.right - wanted.left,
                         wanted.bottom - wanted.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    FormWindow& form_;
    int left_ = 0;  // at 96 dots per inch
    int top_ = 0;
    Font font_;
    // The device context goes first, so that no font is deleted while
    // selected into it.
    OwnedFont handle_font_;
    OwnedDc measure_{Made(CreateCompatibleDC(nullptr))};  // measures text without a trip to the screen
    RECT placed_{};
    std::wstring caption_;
};

class Grid final : public port::Grid, public SystemWindow {
public:
    Grid(platform::StringGrid& grid, FormWindow& form) : port::Grid(grid)
    {
        // A device context of its own, kept: presenting at each tick takes
        // it without asking the system for one.
        Create(L"tela.StringGrid", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, L"", form.Handle(), 0, 0, 0, 0, CS_OWNDC);
        // The board takes typed characters as the keys type them: no input
        // method (a Chinese, Japanese or Korean one turned on) composes them
        // first, so A and D steer whatever the player's keyboard setting.
        ImmAssociateContextEx(Handle(), nullptr, 0);
        Identify(grid);
    }

    void Place(const Rect& frame) override
    {
        SetWindowPos(Handle(), nullptr, frame.Left, frame.Top, frame.Right - frame.Left, frame.Bottom - frame.Top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void Present(const detail::Pixels& picture, const port::Changes& changes) override
    {
        if (!IsWindowVisible(Handle()))
            return;  // an expose will show it
        const HDC dc = GetDC(Handle());
        // Each colour's fills as one region, filled in one call.
        for (const port::Fills& fills : changes.fills) {
            const OwnedRegion region(Made(RegionOf(fills.rects)));
            const OwnedBrush brush(Made(CreateSolidBrush(ToColorRef(fills.colour))));
            FillRgn(dc, region.get(), brush.get());
        }
        Put(dc, picture, changes.parts);
        ReleaseDC(Handle(), dc);
    }

    void DrawText(detail::Pixels& pixels, int x, int y, std::string_view text, const Font& font, double density,
                  std::uint32_t pen) override
    {
        const BITMAPINFO info = PictureInfo(pixels.width, pixels.height);
        std::uint32_t* bits = nullptr;
        const OwnedDc dc(Made(CreateCompatibleDC(nullptr)));
        const OwnedBitmap bitmap(
            Made(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0)));
        if (!dc || !bitmap || bits == nullptr)
            throw std::runtime_error("the system has no room for a picture of " + std::to_string(pixels.width) +
                                     " x " + std::to_string(pixels.height) + " pixels");
        std::copy(pixels.data.begin(), pixels.data.end(), bits);
        const OwnedFont drawn_in = MakeFont(font, static_cast<UINT>(std::lround(96 * density)));
        const HGDIOBJ bitmap_before = SelectObject(dc.get(), bitmap.get());
        const HGDIOBJ font_before = SelectObject(dc.get(), drawn_in.get());
        SetBkMode(dc.get(), TRANSPARENT);
        SetTextColor(dc.get(), ToColorRef(pen));
        const std::wstring wide = Wide(text);
        const RECT whole{0, 0, pixels.width, pixels.height};
        ExtTextOutW(dc.get(), x, y, ETO_CLIPPED, &whole, wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
        GdiFlush();
        for (std::size_t index = 0; index < pixels.data.size(); ++index)
            pixels.data[index] = 0xff000000u | bits[index];
        // Nothing the layer deletes is still selected.
        SelectObject(dc.get(), font_before);
        SelectObject(dc.get(), bitmap_before);
    }

    void Focus() override { SetFocus(Handle()); }

protected:
    LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override
    {
        switch (message) {
        case WM_PAINT: {
            const detail::Pixels& picture = port::report::Exposed(*this);
            const Painting painting(Handle());
            const RECT& asked = painting.Asked();
            Put(painting.Dc(), picture,
                {{std::max<int>(asked.left, 0), std::max<int>(asked.top, 0), std::min<int>(asked.right, picture.width),
                  std::min<int>(asked.bottom, picture.height)}});
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // every pixel is painted: nothing is cleared first, nothing flickers
        case WM_CHAR:
            // A typed character, a UTF-16 unit.
            port::report::Typed(*this, static_cast<char16_t>(w), false);
            return 0;
        case WM_SYSCHAR:
            // One typed with Alt: the desktop's too (a menu's accelerator).
            port::report::Typed(*this, static_cast<char16_t>(w), true);
            break;
        case WM_LBUTTONDOWN:
            SetFocus(Handle());
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_WANTARROWS;
        default:
            break;
        }
        return SystemWindow::HandleMessage(message, w, l);
    }

private:
    // The rectangles as one region of the system's.
    static HRGN RegionOf(const std::vector<Rect>& rects)
    {
        std::vector<char> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
        auto* region = reinterpret_cast<RGNDATA*>(data.data());
        region->rdh.dwSize = sizeof(RGNDATAHEADER);
        region->rdh.iType = RDH_RECTANGLES;
        region->rdh.nCount = static_cast<DWORD>(rects.size());
        region->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
        RECT bounds{};
        auto* out = reinterpret_cast<RECT*>(region->Buffer);
        for (const Rect& rect : rects) {
            *out = {rect.Left, rect.Top, rect.Right, rect.Bottom};
            UnionRect(&bounds, &bounds, out++);
        }
        region->rdh.rcBound = bounds;
        return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), region);
    }

    // Straight from the picture to the window: each part's rows, as a
    // picture of their own that starts at its top row.
    static void Put(HDC dc, const detail::Pixels& picture, const std::vector<Rect>& parts)
    {
        for (const Rect& part : parts) {
            const int height = part.Bottom - part.Top;
            if (part.Right <= part.Left || height <= 0)
                continue;
            const BITMAPINFO rows = PictureInfo(picture.width, height);
            SetDIBitsToDevice(dc, part.Left, part.Top, static_cast<DWORD>(part.Right - part.Left),
                              static_cast<DWORD>(height), part.Left, 0, 0, static_cast<UINT>(height),
                              picture.Line(part.Top), &rows, DIB_RGB_COLORS);
        }
    }
};

std::unique_ptr<port::Label> FormWindow::MakeLabel(platform::Label& label)
{
    return std::make_unique<Label>(label, *this);
}

std::unique_ptr<port::Grid> FormWindow::MakeGrid(platform::StringGrid& grid)
{
    return std::make_unique<Grid>(grid, *this);
}

} // namespace

HWND HandleOf(port::Window& window) { return static_cast<FormWindow&>(window).Handle(); }

std::unique_ptr<port::Window> MakeWindow(Form& form, Application& application, EventLoop& loop)
{
    return std::make_unique<FormWindow>(form, application, loop);
}

} // namespace platform::win32
