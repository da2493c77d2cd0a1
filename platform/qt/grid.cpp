// The grid's control as a Qt widget: a 2-pixel sunken frame around a client
// area of cells, painted from the core's picture of them.

#include <QFrame>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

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

class Grid final : public QFrame, public port::Grid {
public:
    Grid(platform::StringGrid& grid, Application& application, QWidget* window)
        : QFrame(window), port::Grid(grid, application)
    {
        setObjectName(ToQString(grid.Name()));
        setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        setFocusPolicy(Qt::StrongFocus);
        // Every pixel of the client area is painted by us, so Qt need not
        // clear it first; that is what keeps a repaint free of flicker.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Qt scales the whole window to the screen's density itself.
    double Density() const override { return 1.0; }

    void SetBounds(const Rect& bounds) override { setGeometry(ToQRect(bounds)); }

    void Invalidate() override { update(); }

    void Repaint(const std::vector<Rect>& runs) override
    {
        // The runs come row by row, left to right, so each one extends the
        // region at its end, which costs the region no search.
        QRegion region;
        for (const Rect& run : runs)
            region += ToQRect(run);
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
        if (!contentsRect().contains(event->region().boundingRect()))
            drawFrame(&painter);

        const QPoint origin = contentsRect().topLeft();
        const QRegion client = event->region().translated(-origin) & QRect(QPoint(0, 0), contentsRect().size());
        painter.translate(origin);

        const QRect cells(0, 0, Cells().ColCount() * CellWidth(), Cells().RowCount() * CellHeight());
        const QColor background = QColor::fromRgb(Background());
        for (const QRect& strip : client - cells)
            painter.fillRect(strip, background);

        const QRegion cells_to_paint = client & cells;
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
        QFrame::changeEvent(event);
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
            QFrame::keyPressEvent(event);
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
