// The grid's control as a window of the system's: a sunken edge around a
// client area of cells, painted from the core's picture of them, where the
// core's geometry puts them. The edge is the grid's own, drawn as the
// desktop's client edge is, so that it grows with the screen's density as
// the rest of the layout does.

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/win32/toolkit.h"

#include <imm.h>

namespace platform::win32 {

namespace {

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

class Grid final : public Control, public port::Grid {
public:
    Grid(platform::StringGrid& grid, Application& application, FormWindow& form)
        : Control(form), port::Grid(grid, application)
    {
        Create(L"tela.StringGrid", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, L"", form.Handle(), 0, 0, 0, 0);
        // The board takes typed characters as the keys type them: no input
        // method (a Chinese, Japanese or Korean one turned on) composes them
        // first, so A and D steer whatever the player's keyboard setting.
        ImmAssociateContextEx(Handle(), nullptr, 0);
        Identify(grid);
        ChangeDpi(FormDpi());
    }

    double Density() const override { return FormDpi() / 96.0; }

    void BoundsChanged() override { Place(); }

    void Invalidate() override { InvalidateRect(Handle(), nullptr, FALSE); }

    // One region for all the runs: one request to the window system,
    // however many cells a handler changed.
    void Repaint(const std::vector<Rect>& runs) override
    {
        const OwnedRegion region(Made(CreateRectRgn(0, 0, 0, 0)));
        for (const Rect& run : runs) {
            const OwnedRegion cells(Made(CreateRectRgn(run.Left, run.Top, run.Right, run.Bottom)));
            CombineRgn(region.get(), region.get(), cells.get(), RGN_OR);
        }
        InvalidateRgn(Handle(), region.get(), FALSE);
    }

    // A cell holding `text`, drawn the grid's own way: its background, then
    // the text in the form's font, clipped to the cell.
    detail::Pixels TextCell(const std::string& text, int width, int height, std::uint32_t background,
                            std::uint32_t pen) override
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

    void ChangeDpi(UINT /*dpi*/) override
    {
        text_font_ = MakeFont(Form().ControlsFont(), FormDpi());
        TextLooksChanged();
        Place();
        // The edge is part of the window's frame: its width goes with the density.
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(Handle(), nullptr, FALSE);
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
            const int edge = Geometry().edge;
            RECT& client = reinterpret_cast<NCCALCSIZE_PARAMS*>(l)->rgrc[0];
            InflateRect(&client, -edge, -edge);
            return 0;
        }
        case WM_NCPAINT:
            PaintEdge();
            return 0;
        case WM_CHAR:
            // A typed character, a UTF-16 unit. Letters typed with Alt come as
            // WM_SYSCHAR instead, and are the desktop's.
            Typed(static_cast<char16_t>(w));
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
        const int edge = Geometry().edge;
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
        const Rect frame = Geometry().frame;
        SetWindowPos(Handle(), nullptr, frame.Left, frame.Top, frame.Right - frame.Left, frame.Bottom - frame.Top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void Paint()
    {
        const OwnedRegion update(Made(CreateRectRgn(0, 0, 0, 0)));
        GetUpdateRgn(Handle(), update.get(), FALSE);
        const std::vector<Rect> rects = RectsOf(update.get());
        const Painting painting(Handle());
        const HDC dc = painting.Dc();

        const port::GridGeometry geometry = Geometry();
        const int cells_width = Cells().ColCount() * geometry.cell_width;
        const int cells_height = Cells().RowCount() * geometry.cell_height;
        std::vector<Rect> cells;
        for (const Rect& rect : rects) {
            const Rect inside{rect.Left, rect.Top, std::min(rect.Right, cells_width),
                              std::min(rect.Bottom, cells_height)};
            if (inside.Left < inside.Right && inside.Top < inside.Bottom)
                cells.push_back(inside);
        }
        // Straight from the painted picture to the window: each rectangle's
        // rows, as a picture of their own that starts at its top row.
        const detail::Pixels& picture = PaintCells(cells);
        for (const Rect& rect : cells) {
            const int height = rect.Bottom - rect.Top;
            const BITMAPINFO rows = PictureInfo(picture.width, height);
            SetDIBitsToDevice(dc, rect.Left, rect.Top, static_cast<DWORD>(rect.Right - rect.Left),
                              static_cast<DWORD>(height), rect.Left, 0, 0, static_cast<UINT>(height),
                              picture.Line(rect.Top), &rows, DIB_RGB_COLORS);
        }
        // The client area beyond the cells: the board's colour.
        const OwnedBrush background(Made(CreateSolidBrush(ToColorRef(Background()))));
        for (const Rect& rect : rects) {
            const RECT right{std::max(rect.Left, cells_width), rect.Top, rect.Right, rect.Bottom};
            const RECT below{rect.Left, std::max(rect.Top, cells_height), std::min(rect.Right, cells_width),
                             rect.Bottom};
            for (const RECT& strip : {right, below}) {
                if (strip.left < strip.right && strip.top < strip.bottom)
                    FillRect(dc, &strip, background.get());
            }
        }
    }

    OwnedFont text_font_;
};

} // namespace

std::unique_ptr<port::Grid> MakeGrid(platform::StringGrid& grid, Application& application, FormWindow& form)
{
    return std::make_unique<Grid>(grid, application, form);
}

} // namespace platform::win32
