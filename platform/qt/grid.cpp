// The grid's control as a Qt widget, showing the core's picture of it. On
// X11 the widget is a window of the X server's own that Qt does not paint:
// the changes go straight to it, each colour's fills as one request and each
// part of other pixels as one more, with no paint event, backing store or
// painter in between; its paint event, for an expose, puts the exposed part
// of the picture there the same way. Elsewhere (Wayland, the offscreen
// platform) Qt paints it: the changes are asked for as a repaint of their
// region, and the paint event draws them from the picture.

#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/qt/toolkit.h"

namespace platform::qt {

namespace {

// The X server's connection, where the program talks to one whose screen
// takes the picture's pixels as they are (24 bits of colour in 32, in the
// processor's byte order); null elsewhere.
xcb_connection_t* X11()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || x11 == nullptr || x11->connection() == nullptr)
        return nullptr;
    xcb_connection_t* connection = x11->connection();
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return nullptr;
    const xcb_format_t* formats = xcb_setup_pixmap_formats(setup);
    for (int i = 0; i < xcb_setup_pixmap_formats_length(setup); ++i) {
        if (formats[i].depth == 24)
            return formats[i].bits_per_pixel == 32 ? connection : nullptr;
    }
    return nullptr;
}

class Grid final : public QWidget, public port::Grid {
public:
    Grid(platform::StringGrid& grid, QWidget* window) : QWidget(window), port::Grid(grid), x11_(X11())
    {
        setObjectName(ToQString(grid.Name()));
        setFocusPolicy(Qt::StrongFocus);
        if (x11_ != nullptr) {
            setAttribute(Qt::WA_NativeWindow);
            setAttribute(Qt::WA_PaintOnScreen);
            setAttribute(Qt::WA_NoSystemBackground);
        }
        // Every pixel is painted by the core, so none is cleared first:
        // that is what keeps a repaint free of flicker.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    ~Grid() override
    {
        if (gc_ != 0)
            xcb_free_gc(x11_, gc_);
    }

    // Over the frame's pixels, in Qt's.
    void Place(const Rect& frame) override
    {
        frame_ = frame;
        const Rect cover = port::LayoutCover(frame, devicePixelRatioF());
        setGeometry(cover.Left, cover.Top, cover.Right - cover.Left, cover.Bottom - cover.Top);
        origin_.reset();
    }

    void Present(const detail::Pixels& picture, const port::Changes& changes) override
    {
        if (x11_ != nullptr) {
            // Until the window system first asks for the board, what it
            // would be shown is no more than the expose will show.
            if (exposed_ && isVisible())
                Put(picture, changes.fills, changes.parts);
            return;
        }
        QRegion region;
        for (const port::Fills& fills : changes.fills) {
            for (const Rect& rect : fills.rects)
                region += LayoutRegion(rect);
        }
        for (const Rect& part : changes.parts)
            region += LayoutRegion(part);
        update(region);
    }

    void DrawText(detail::Pixels& pixels, int x, int y, std::string_view text, const Font& font, double density,
                  std::uint32_t pen) override
    {
        QImage image(reinterpret_cast<uchar*>(pixels.data.data()), pixels.width, pixels.height, pixels.width * 4,
                     QImage::Format_RGB32);
        QFont scaled = ToQFont(font);
        scaled.setPixelSize(std::max(1, static_cast<int>(std::lround(font.Height * density))));
        QPainter painter(&image);
        painter.setFont(scaled);
        painter.setPen(QColor::fromRgb(pen));
        painter.drawText(QRect(x, y, pixels.width - x, pixels.height - y), Qt::AlignLeft | Qt::AlignTop,
                         ToQString(text));
    }

    void Focus() override { setFocus(Qt::OtherFocusReason); }

    QPaintEngine* paintEngine() const override { return x11_ != nullptr ? nullptr : QWidget::paintEngine(); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const detail::Pixels& picture = port::report::Exposed(*this);
        const double density = devicePixelRatioF();
        // The asked-for region in the picture's pixels, whole ones.
        std::vector<Rect> asked;
        for (const QRect& rect : event->region()) {
            const QRect device = QRectF(rect.x() * density, rect.y() * density, rect.width() * density,
                                        rect.height() * density)
                                     .toAlignedRect()
                                     .translated(Origin())
                                     .intersected(QRect(0, 0, picture.width, picture.height));
            if (!device.isEmpty())
                asked.push_back({device.left(), device.top(), device.right() + 1, device.bottom() + 1});
        }
        if (x11_ != nullptr) {
            exposed_ = true;
            Put(picture, {}, asked);
            return;
        }
        QPainter painter(this);
        // In the screen's own pixels, the picture's corner on the one where
        // the core puts the frame's, whatever Qt's rounding of the widget.
        const QTransform to_screen = painter.deviceTransform();
        const QPointF corner = to_screen.map(QPointF(0, 0));
        painter.setWorldTransform(QTransform::fromTranslate(std::round(corner.x()), std::round(corner.y())) *
                                  to_screen.inverted());
        const QImage image(reinterpret_cast<const uchar*>(picture.data.data()), picture.width, picture.height,
                           picture.width * 4, QImage::Format_RGB32);
        const QPoint origin = Origin();
        // Whatever part of a pixel Qt's rounding leaves of the widget beyond
        // the frame is the window's face.
        const QRect widget = QRectF(QPointF(0, 0), QSizeF(size()) * density).toAlignedRect();
        for (const QRect& strip : QRegion(widget) - QRegion(QRect(-origin, QSize(picture.width, picture.height))))
            painter.fillRect(strip, palette().color(QPalette::Window));
        for (const Rect& rect : asked)
            painter.drawImage(QPoint(rect.Left, rect.Top) - origin, image,
                              QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top));
    }

    // The grid draws no focus mark, so gaining or losing the focus (to the
    // "Game Over" box, say) need not repaint the whole board, as Qt would.
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}

    void keyPressEvent(QKeyEvent* event) override
    {
        // Each UTF-16 unit on its own, as Windows types them.
        const bool alt = (event->modifiers() & Qt::AltModifier) != 0;
        for (const QChar character : event->text())
            port::report::Typed(*this, character.unicode(), alt);
        if (event->text().isEmpty())
            QWidget::keyPressEvent(event);
    }

private:
    // Where the widget's top left lies in the picture: the widget's corner
    // less the frame's, in the screen's pixels; on X11 where the server has
    // the grid's window, whatever Qt's rounding.
    QPoint Origin()
    {
        if (origin_)
            return *origin_;
        const double density = devicePixelRatioF();
        QPoint corner(static_cast<int>(std::lround(x() * density)), static_cast<int>(std::lround(y() * density)));
        if (x11_ != nullptr) {
            xcb_get_geometry_reply_t* geometry =
                xcb_get_geometry_reply(x11_, xcb_get_geometry(x11_, static_cast<xcb_window_t>(winId())), nullptr);
            if (geometry != nullptr)
                corner = {geometry->x, geometry->y};
            std::free(geometry);
        }
        return *(origin_ = corner - QPoint(frame_.Left, frame_.Top));
    }

    // A rectangle of the picture as a region of the widget, in Qt's pixels,
    // whole ones that cover the screen's.
    QRegion LayoutRegion(const Rect& part)
    {
        const QPoint origin = Origin();
        const Rect cover = port::LayoutCover(
            {part.Left - origin.x(), part.Top - origin.y(), part.Right - origin.x(), part.Bottom - origin.y()},
            devicePixelRatioF());
        // Where Qt's pixels are not the screen's, its rounding may put a
        // screen's pixel in the next of its own: one more all round.
        const int more = devicePixelRatioF() == 1.0 ? 0 : 1;
        return QRect(cover.Left - more, cover.Top - more, cover.Right - cover.Left + 2 * more,
                     cover.Bottom - cover.Top + 2 * more);
    }

    // Straight to the grid's own X window: the fills colour by colour, one
    // request each, then each part of the picture as one image.
    void Put(const detail::Pixels& picture, const std::vector<port::Fills>& fills_by_colour,
             const std::vector<Rect>& parts)
    {
        const auto window = static_cast<xcb_window_t>(winId());
        if (gc_ == 0) {
            gc_ = xcb_generate_id(x11_);
            xcb_create_gc(x11_, gc_, window, 0, nullptr);
        }
        const QPoint origin = Origin();
        for (const port::Fills& fills : fills_by_colour) {
            rectangles_.clear();
            for (const Rect& rect : fills.rects)
                rectangles_.push_back({static_cast<int16_t>(rect.Left - origin.x()), static_cast<int16_t>(rect.Top - origin.y()),
                                       static_cast<uint16_t>(rect.Right - rect.Left),
                                       static_cast<uint16_t>(rect.Bottom - rect.Top)});
            const std::uint32_t pixel = fills.colour & 0xffffffu;
            xcb_change_gc(x11_, gc_, XCB_GC_FOREGROUND, &pixel);
            xcb_poly_fill_rectangle(x11_, window, gc_, static_cast<uint32_t>(rectangles_.size()), rectangles_.data());
        }
        for (const Rect& part : parts) {
            const int width = part.Right - part.Left;
            rows_.clear();
            for (int y = part.Top; y < part.Bottom; ++y)
                rows_.insert(rows_.end(), picture.Line(y) + part.Left, picture.Line(y) + part.Right);
            xcb_put_image(x11_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc_, static_cast<uint16_t>(width),
                          static_cast<uint16_t>(part.Bottom - part.Top), static_cast<int16_t>(part.Left - origin.x()),
                          static_cast<int16_t>(part.Top - origin.y()), 0, 24,
                          static_cast<uint32_t>(rows_.size() * sizeof(std::uint32_t)),
                          reinterpret_cast<const uint8_t*>(rows_.data()));
        }
        xcb_flush(x11_);
    }

    xcb_connection_t* x11_;
    xcb_gcontext_t gc_ = 0;
    Rect frame_;
    std::optional<QPoint> origin_;
    bool exposed_ = false;
    std::vector<std::uint32_t> rows_;
    std::vector<xcb_rectangle_t> rectangles_;
};

} // namespace

std::unique_ptr<port::Grid> MakeGrid(platform::StringGrid& grid, QWidget* window)
{
    return std::make_unique<Grid>(grid, window);
}

} // namespace platform::qt
