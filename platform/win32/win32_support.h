#pragma once

// The layer's own glue between its plain types and the Windows API. Included
// only by the layer's Win32 sources.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// The layer's API has names of its own that the Windows headers make macros
// of; the system's values are kept here under other names.
namespace platform::win32 {
inline constexpr UINT kMessageBoxErrorSign = MB_ICONERROR;
} // namespace platform::win32
#undef MessageBox
#undef DrawText
#undef MB_OK
#undef MB_ICONERROR
#undef IDOK

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/component.h"

namespace platform::win32 {

// UTF-8, as the layer's API speaks, to the UTF-16 of the wide functions, and back.
std::wstring Wide(std::string_view text);
std::string Narrow(std::wstring_view text);

// Layout numbers are pixels at 96 dots per inch; on the screen they are
// scaled to its density, here and nowhere else.
inline int Scale(int value, UINT dpi) { return MulDiv(value, static_cast<int>(dpi), 96); }

// A colour of the layer's pictures, 0xffRRGGBB, as GDI takes it, and back.
inline COLORREF ToColorRef(std::uint32_t pixel) { return RGB((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff); }
inline std::uint32_t FromColorRef(COLORREF colour)
{
    return 0xff000000u | std::uint32_t{GetRValue(colour)} << 16 | std::uint32_t{GetGValue(colour)} << 8 |
           GetBValue(colour);
}

// What became of the GDI objects the layer made, for whoever watches for
// leaks (Wine, where the tests run, counts none of its own): how many live,
// and how many were deleted while still selected into one of the layer's
// device contexts, which Windows refuses, so that they leak.
struct GdiAccount {
    long live = 0;
    long deleted_while_selected = 0;
};
const GdiAccount& GdiObjects();

// Every GDI object and device context the layer makes passes through here
// as it is made, for the account above; an owner below deletes it.
HGDIOBJ Made(HGDIOBJ object);
HDC Made(HDC dc);
template <class Object>
Object Made(Object object)
{
    return static_cast<Object>(Made(static_cast<HGDIOBJ>(object)));
}

// One owner for each kind of handle the layer makes.
struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const;
};
struct HandleDeleter {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
struct WindowDeleter {
    void operator()(HWND window) const { DestroyWindow(window); }
};
struct DcDeleter {
    void operator()(HDC dc) const;
};
using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;
using OwnedBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;
using OwnedRegion = std::unique_ptr<std::remove_pointer_t<HRGN>, GdiObjectDeleter>;
using OwnedBrush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiObjectDeleter>;
using OwnedHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleDeleter>;
using OwnedWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;
using OwnedDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

// A font of the layout at a screen's density. Where its face is missing, the
// first of the desktop's common sans-serif faces that is there stands in.
OwnedFont MakeFont(const Font& font, UINT dpi);

// Where errors that reach the window procedure go: the application's error
// box. Set while the application lives.
void ReportErrorsTo(std::function<void(std::string_view)> report);

// Says that a window could not be made, in a box and on the standard error,
// and ends the program with status 1.
[[noreturn]] void CannotOpenAWindow();

// A 32-bit picture as GDI takes one, `width` pixels a row, top row first.
BITMAPINFO PictureInfo(int width, int height);

// A window's painting, from BeginPaint to EndPaint, which it always reaches,
// also when painting fails.
class Painting {
public:
    explicit Painting(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    ~Painting() { EndPaint(window_, &paint_); }
    Painting(const Painting&) = delete;
    Painting& operator=(const Painting&) = delete;

    HDC Dc() const { return dc_; }
    // The part of the window to paint.
    const RECT& Asked() const { return paint_.rcPaint; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// One C++ object per window of the system's: its `this` is kept with the
// window from WM_NCCREATE on, and one window procedure hands every message
// to the object's HandleMessage. An error it raises goes no further than the
// procedure: the application shows it. A window that cannot be made ends the
// program (CannotOpenAWindow).
class SystemWindow {
public:
    SystemWindow() = default;
    virtual ~SystemWindow();
    SystemWindow(const SystemWindow&) = delete;
    SystemWindow& operator=(const SystemWindow&) = delete;

    HWND Handle() const { return handle_.get(); }

    // The component a window shows, for whoever looks at the windows from
    // outside: the property kComponentProperty holds it.
    static constexpr const wchar_t* kComponentProperty = L"tela.component";
    void Identify(const Component& component);

protected:
    // Registers the class once, the first time a window of it is made.
    void Create(const wchar_t* class_name, DWORD style, DWORD extended_style, const wchar_t* title, HWND parent,
                int x = CW_USEDEFAULT, int y = CW_USEDEFAULT, int width = CW_USEDEFAULT,
                int height = CW_USEDEFAULT, UINT class_style = 0);
    virtual LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);

    OwnedWindow handle_;
};

} // namespace platform::win32
