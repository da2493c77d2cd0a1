#include "platform/string_grid.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/application.h"
#include "platform/detail/dispatch.h"
#include "platform/detail/grid_painter.h"
#include "platform/form.h"
#include "platform/win32/event_loop.h"
#include "platform/win32/form_impl.h"

#include <imm.h>

namespace platform {

namespace win32 {

namespace {

constexpr UINT kRepaintMarked = WM_APP + 2;

// The board's edge, each side, at 96 dots per inch.
constexpr int kEdge = 2;

// The rectangles of a region, as GDI keeps it.
std::vector<Rect> RectsOf(HRGN region)
{
    const DWORD size = GetRegionData(region, 0, nullptr);
    std::vector<char> data(size);
    auto* header = reinterpret_cast<RGNDATA*>(data.data());
    if (size == 0 || GetRegionData(region, size, header) == 0)
        return {};
    std::vector<Rect> rects;
    const auto* first = reinterpret_cast<const RECT*>(header->Buffer);
    for (DWORD index = 0; index < header->rdh.nCount; ++index)
        rects.push_back({first[index].left, first[index].top, first[index].right, first[index].bottom});
    return rects;
}

// A colour of the layer's pictures, 0xffRRGGBB, as GDI takes it.
COLORREF ToColorRef(std::uint32_t pixel) { return RGB((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff); }

// A 32-bit picture as GDI takes one, `width` pixels a row, top row first.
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

// A picture GDI draws on, selected into a device context of its own for its
// life.
struct Bitmap {
    Bitmap(int width, int height) : dc(Made(CreateCompatibleDC(nullptr)))
    {
        const BITMAPINFO info = PictureInfo(width, height);
        bitmap.reset(
            Made(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0)));
        if (!dc || !bitmap || bits == nullptr)
            throw std::runtime_error("the system has no room for a picture of " + std::to_string(width) + " x " +
                                     std::to_string(height) + " pixels");
        before = SelectObject(dc.get(), bitmap.get());
    }

    // The bitmap leaves the device context before it is deleted: a bitmap
    // still selected into one cannot be.
    ~Bitmap() { SelectObject(dc.get(), before); }

    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    OwnedDc dc;
    OwnedBitmap bitmap;
    HGDIOBJ before = nullptr;
    std::uint32_t* bits = nullptr;  // 0x00RRGGBB a pixel, as the layer's pictures are less their alpha
};

} // namespace

} // namespace win32

using namespace win32;

// The grid's window: a sunken edge, 2 pixels at 96 dots per inch, around a
// client area of cells. The edge is the grid's own, drawn as the desktop's
// client edge is, so that it grows with the screen's density as the rest of
// the layout does.
class GridControl final : public Control {
public:
    GridControl(StringGrid& grid, Application& application, FormWindow& form)
        : Control(form),
          grid_(grid),
          application_(application),
          painter_(grid, application, [this](const std::string& text, int width, int height,
                                             std::uint32_t background, std::uint32_t pen) {
              return CellWithText(text, width, height, background, pen);
          })
    {
        Create(L"tela.StringGrid", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, L"", form.Handle(), 0, 0, 0, 0);
        // The board takes typed characters as the keys type them: no input
        // method (a Chinese, Japanese or Korean one turned on) composes them
        // first, so A and D steer whatever the player's keyboard setting.
        ImmAssociateContextEx(Handle(), nullptr, 0);
        Identify(grid);
    }

    UINT Dpi() const { return FormDpi(); }

    void SetBounds(const Rect& bounds)
    {
        bounds_ = bounds;
        Place();
    }

    void ChangeDpi(UINT /*dpi*/) override
    {
        text_font_ = MakeFont(Owner()->ControlsFont(), Dpi());
        painter_.FontChanged();
        Place();
        // The edge is part of the window's frame: its width goes with the density.
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(Handle(), nullptr, FALSE);
    }

    // One request for however many cells a handler writes: the cells are
    // put up for repainting once the handler has returned (or as soon as the
    // loop gets to this message, for writes made outside a handler).
    void ScheduleRepaint()
    {
        if (!repaint_posted_ && Handle() != nullptr)
            repaint_posted_ = PostMessageW(Handle(), kRepaintMarked, 0, 0) != 0;
    }

    // One region for all the runs: one request to the window system,
    // however many cells a handler changed.
    void RepaintMarked()
    {
        const std::vector<Rect> runs = grid_.TakeChangedCells();
        if (runs.empty() || Handle() == nullptr)
            return;
        const OwnedRegion region(Made(CreateRectRgn(0, 0, 0, 0)));
        for (const Rect& run : runs) {
            const OwnedRegion cells(Made(CreateRectRgn(run.Left, run.Top, run.Right, run.Bottom)));
            CombineRgn(region.get(), region.get(), cells.get(), RGN_OR);
        }
        InvalidateRgn(Handle(), region.get(), FALSE);
    }

protected:
    LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override
    {
        switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // every pixel is painted: nothing is cleared first, nothing flickers
        case WM_NCCALCSIZE: {
            const int edge = Scale(kEdge, Dpi());
            RECT& client = reinterpret_cast<NCCALCSIZE_PARAMS*>(l)->rgrc[0];
            InflateRect(&client, -edge, -edge);
            return 0;
        }
        case WM_NCPAINT:
            PaintEdge();
            return 0;
        case kRepaintMarked:
            repaint_posted_ = false;
            RepaintMarked();
            return 0;
        case WM_CHAR:
            // A typed character, a UTF-16 unit. Letters typed with Alt come as
            // WM_SYSCHAR instead, and are the desktop's.
            {
                char16_t key = static_cast<char16_t>(w);
                detail::HandOver(application_, grid_.OnKeyPress, &grid_, key);
            }
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(Handle());
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_WANTARROWS;
        default:
            return Window::HandleMessage(message, w, l);
        }
    }

private:
    // A client edge: an outer line in the desktop's shadow and highlight, an
    // inner one in its dark shadow and light, each half the edge's depth.
    void PaintEdge()
    {
        const HDC dc = GetWindowDC(Handle());
        RECT rect;
        GetWindowRect(Handle(), &rect);
        OffsetRect(&rect, -rect.left, -rect.top);
        const int edge = Scale(kEdge, Dpi());
        struct Line {
            int depth;
            int top_left;
            int bottom_right;
        };
        const Line lines[] = {{edge / 2, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
                              {edge - edge / 2, COLOR_3DDKSHADOW, COLOR_3DLIGHT}};
        for (const Line& line : lines) {
            const RECT top{rect.left, rect.top, rect.right, rect.top + line.depth};
            const RECT left{rect.left, rect.top, rect.left + line.depth, rect.bottom};
            const RECT bottom{rect.left, rect.bottom - line.depth, rect.right, rect.bottom};
            const RECT right{rect.right - line.depth, rect.top, rect.right, rect.bottom};
            FillRect(dc, &bottom, GetSysColorBrush(line.bottom_right));
            FillRect(dc, &right, GetSysColorBrush(line.bottom_right));
            FillRect(dc, &top, GetSysColorBrush(line.top_left));
            FillRect(dc, &left, GetSysColorBrush(line.top_left));
            InflateRect(&rect, -line.depth, -line.depth);
        }
        ReleaseDC(Handle(), dc);
    }

    void Place()
    {
        SetWindowPos(Handle(), nullptr, Scale(bounds_.Left, Dpi()), Scale(bounds_.Top, Dpi()),
                     Scale(bounds_.Right - bounds_.Left, Dpi()), Scale(bounds_.Bottom - bounds_.Top, Dpi()),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void Paint()
    {
        const OwnedRegion update(Made(CreateRectRgn(0, 0, 0, 0)));
        GetUpdateRgn(Handle(), update.get(), FALSE);
        const std::vector<Rect> rects = RectsOf(update.get());
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(Handle(), &paint);

        const int cells_width = grid_.ColCount() * grid_.CellWidth();
        const int cells_height = grid_.RowCount() * grid_.CellHeight();
        std::vector<Rect> cells;
        for (const Rect& rect : rects) {
            const Rect inside{rect.Left, rect.Top, std::min(rect.Right, cells_width),
                              std::min(rect.Bottom, cells_height)};
            if (inside.Left < inside.Right && inside.Top < inside.Bottom)
                cells.push_back(inside);
        }
        painter_.Paint(cells);
        // Straight from the painted picture to the window: each rectangle's
        // rows, as a picture of their own that starts at its top row.
        const detail::Pixels& picture = painter_.Picture();
        for (const Rect& rect : cells) {
            const int height = rect.Bottom - rect.Top;
            const BITMAPINFO rows = PictureInfo(picture.width, height);
            SetDIBitsToDevice(dc, rect.Left, rect.Top, static_cast<DWORD>(rect.Right - rect.Left),
                              static_cast<DWORD>(height), rect.Left, 0, 0, static_cast<UINT>(height),
                              picture.Line(rect.Top), &rows, DIB_RGB_COLORS);
        }
        // The client area beyond the cells: the board's colour.
        const OwnedBrush background(Made(CreateSolidBrush(ToColorRef(grid_.Color()))));
        for (const Rect& rect : rects) {
            const RECT right{std::max(rect.Left, cells_width), rect.Top, rect.Right, rect.Bottom};
            const RECT below{rect.Left, std::max(rect.Top, cells_height), std::min(rect.Right, cells_width),
                             rect.Bottom};
            for (const RECT& strip : {right, below}) {
                if (strip.left < strip.right && strip.top < strip.bottom)
                    FillRect(dc, &strip, background.get());
            }
        }
        EndPaint(Handle(), &paint);
    }

    // A cell holding `text`, drawn the grid's own way: its background, then
    // the text in the form's font, clipped to the cell.
    detail::Pixels CellWithText(const std::string& text, int width, int height, std::uint32_t background,
                                std::uint32_t pen)
    {
        Bitmap cell(width, height);
        const RECT whole{0, 0, width, height};
        const OwnedBrush fill(Made(CreateSolidBrush(ToColorRef(background))));
        FillRect(cell.dc.get(), &whole, fill.get());
        const HGDIOBJ before = SelectObject(cell.dc.get(), text_font_.get());
        SetBkMode(cell.dc.get(), TRANSPARENT);
        SetTextColor(cell.dc.get(), ToColorRef(pen));
        const std::wstring wide = Wide(text);
        ExtTextOutW(cell.dc.get(), 2, 2, ETO_CLIPPED, &whole, wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
        SelectObject(cell.dc.get(), before);
        GdiFlush();
        detail::Pixels picture(width, height, 0);
        for (std::size_t index = 0; index < picture.data.size(); ++index)
            picture.data[index] = 0xff000000u | cell.bits[index];
        return picture;
    }

    StringGrid& grid_;
    Application& application_;
    detail::GridPainter painter_;
    Rect bounds_{};  // at 96 dots per inch
    OwnedFont text_font_;
    bool repaint_posted_ = false;
};


struct StringGrid::Impl {
    Impl(StringGrid& grid, Application& application, win32::FormWindow& form) : window(grid, application, form) {}
    GridControl window;
};

StringGrid::StringGrid(Form& parent, std::string name) : Component(std::move(name))
{
    StartEmpty();
    impl_ = std::make_unique<Impl>(*this, parent.App(), parent.impl_->window);
    impl_->window.ChangeDpi(parent.impl_->window.Dpi());
}

StringGrid::~StringGrid() = default;

void StringGrid::Invalidate()
{
    // Never a null window: that would repaint the whole desktop.
    if (impl_->window.Handle() != nullptr)
        InvalidateRect(impl_->window.Handle(), nullptr, FALSE);
}

void StringGrid::ScheduleRepaint() { impl_->window.ScheduleRepaint(); }

void StringGrid::RepaintChanged() { impl_->window.RepaintMarked(); }

// The layout's cells are 96-dpi pixels; on the screen they take its density.
int StringGrid::CellWidth() const { return win32::Scale(col_width_, impl_->window.Dpi()); }
int StringGrid::CellHeight() const { return win32::Scale(row_height_, impl_->window.Dpi()); }

void StringGrid::SetBounds(int left, int top, int width, int height)
{
    impl_->window.SetBounds({left, top, left + width, top + height});
}

} // namespace platform
