// The grid's control as a Qt widget: a 2-pixel sunken edge around a client
// area of cells, painted from the core's picture of them in the screen's own
// pixels, where the core's geometry puts them.

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

#include "platform/qt/qt_support.h"
#include "platform/qt/toolkit.h"

namespace platform::qt {

namespace {

QRect ToQRect(const Rect& rect) { return QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top); }

// A picture of the layer's as a QImage, without a copy.
QImage ToQImage(const detail::Pixels& picture)
{
    return QImage(reinterpret_cast<const uchar*>(picture.data.data()), picture.width, picture.height,
                  picture.width * 4, QImage::Format_RGB32);
}

class Grid final : public QWidget, public port::Grid {
public:
    Grid(platform::StringGrid& grid, Application& application, QWidget* window)
        : QWidget(window), port::Grid(grid, application)
    {
        setObjectName(ToQString(grid.Name()));
        // The edge is painted with the cells, in the screen's own pixels; the
        // client area is inside it.
        setContentsMargins(2, 2, 2, 2);
        setFocusPolicy(Qt::StrongFocus);
        // Every pixel of the client area is painted by us, so Qt need not
        // clear it first; that is what keeps a repaint free of flicker.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Qt scales the whole window by the screen's density; the cells are
    // painted in the screen's own pixels, whole.
    double Density() const override { return devicePixelRatioF(); }

    // Placed where the layout says, in Qt's pixels, and as large as the
    // core's frame needs in the screen's.
    void BoundsChanged() override
    {
        const port::GridGeometry geometry = Geometry();
        const double density = Density();
        const Rect& laid_out = LaidOut();
        setGeometry(laid_out.Left, laid_out.Top,
                    static_cast<int>(std::ceil((geometry.frame.Right - geometry.frame.Left) / density)),
                    static_cast<int>(std::ceil((geometry.frame.Bottom - geometry.frame.Top) / density)));
    }

    void Invalidate() override { update(); }

    void Repaint(const std::vector<Rect>& runs) override
    {
        // The runs come row by row, left to right, so each one extends the
        // region at its end, which costs the region no search.
        QRegion region;
        const double density = Density();
        for (const Rect& run : runs) {
            if (density == 1.0) {
                region += ToQRect(run);
            } else {
                // In Qt's pixels, whole ones that cover the screen's.
                region += QRectF(run.Left / density, run.Top / density, (run.Right - run.Left) / density,
                                 (run.Bottom - run.Top) / density)
                              .toAlignedRect()
                              .adjusted(-1, -1, 1, 1);
            }
        }
        update(region.translated(contentsRect().topLeft()));
    }

    detail::Pixels TextCell(const std::string& text, int width, int height, std::uint32_t background,
                            std::uint32_t pen) override
    {
        detail::Pixels cell(width, height, background);
        QImage image(reinterpret_cast<uchar*>(cell.data.data()), width, height, width * 4, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setFont(font());
        painter.setPen(QColor::fromRgb(pen));
        painter.drawText(QRect(QPoint(2, 2), QSize(width, height)), Qt::AlignLeft | Qt::AlignTop, ToQString(text));
        return cell;
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        // In the screen's own pixels, from the one nearest the client area's
        // corner: every cell a whole number of them, the edge around them
        // as many as the core says, and whatever part of a pixel Qt's
        // rounding leaves of the control beyond them in the window's face.
        const QTransform to_screen = painter.deviceTransform();
        const QPointF corner = to_screen.map(QPointF(contentsRect().topLeft()));
        const QPoint origin(qRound(corner.x()), qRound(corner.y()));
        painter.setWorldTransform(QTransform::fromTranslate(origin.x(), origin.y()) * to_screen.inverted());

        QRegion asked;
        for (const QRect& rect : event->region())
            asked += to_screen.mapRect(QRectF(rect)).toAlignedRect().translated(-origin);

        const port::GridGeometry geometry = Geometry();
        const QRect client(0, 0, geometry.client_width, geometry.client_height);
        const int edge = geometry.edge;
        const QRect framed = client.adjusted(-edge, -edge, edge, edge);
        for (const QRect& strip : asked - framed)
            painter.fillRect(strip, palette().color(QPalette::Window));
        if (!client.contains(asked.boundingRect()))
            PaintEdge(painter, framed, edge);

        const QRect cells(0, 0, Cells().ColCount() * geometry.cell_width, Cells().RowCount() * geometry.cell_height);
        const QColor background = QColor::fromRgb(Background());
        for (const QRect& strip : (asked & client) - cells)
            painter.fillRect(strip, background);

        const QRegion cells_to_paint = asked & cells;
        std::vector<Rect> rects;
        for (const QRect& rect : cells_to_paint)
            rects.push_back({rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1});
        const QImage picture = ToQImage(PaintCells(rects));
        for (const QRect& rect : cells_to_paint)
            painter.drawImage(rect.topLeft(), picture, rect);
    }

    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange)
            TextLooksChanged();
        QWidget::changeEvent(event);
    }

    // A sunken edge `depth` pixels deep inside `frame`, as the desktop's
    // panels are: an outer line in its dark and light, an inner one in its
    // shadow and midlight, each half the depth.
    void PaintEdge(QPainter& painter, QRect frame, int depth) const
    {
        struct Line {
            int depth;
            QPalette::ColorRole top_left;
            QPalette::ColorRole bottom_right;
        };
        const Line lines[] = {{depth / 2, QPalette::Dark, QPalette::Light},
                              {depth - depth / 2, QPalette::Shadow, QPalette::Midlight}};
        for (const Line& line : lines) {
            const QColor top_left = palette().color(line.top_left);
            const QColor bottom_right = palette().color(line.bottom_right);
            painter.fillRect(QRect(frame.left(), frame.bottom() - line.depth + 1, frame.width(), line.depth), bottom_right);
            painter.fillRect(QRect(frame.right() - line.depth + 1, frame.top(), line.depth, frame.height()), bottom_right);
            painter.fillRect(QRect(frame.left(), frame.top(), frame.width(), line.depth), top_left);
            painter.fillRect(QRect(frame.left(), frame.top(), line.depth, frame.height()), top_left);
            frame.adjust(line.depth, line.depth, -line.depth, -line.depth);
        }
    }

    // The grid draws no focus mark, so gaining or losing the focus (to the
    // "Game Over" box, say) need not repaint the whole board, as Qt would.
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}

    void keyPressEvent(QKeyEvent* event) override
    {
        const QString typed = event->text();
        // A letter typed with Alt is the desktop's (a menu's accelerator, a
        // shortcut), not a character typed into the grid.
        if (typed.isEmpty() || (event->modifiers() & Qt::AltModifier)) {
            QWidget::keyPressEvent(event);
            return;
        }
        // Each UTF-16 unit on its own, as Windows types them.
        for (const QChar character : typed)
            Typed(character.unicode());
    }
};

} // namespace

std::unique_ptr<port::Grid> MakeGrid(platform::StringGrid& grid, Application& application, QWidget* window)
{
    return std::make_unique<Grid>(grid, application, window);
}

} // namespace platform::qt
