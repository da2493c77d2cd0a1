#include "platform/string_grid.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "platform/application.h"
#include "platform/detail/dispatch.h"
#include "platform/detail/grid_painter.h"
#include "platform/form.h"
#include "platform/qt/form_impl.h"
#include "platform/qt/qt_support.h"

namespace platform {

namespace {

QRect ToQRect(const Rect& rect) { return QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top); }

// A picture of the layer's as a QImage, without a copy.
QImage ToQImage(const detail::Pixels& picture)
{
    return QImage(reinterpret_cast<const uchar*>(picture.data.data()), picture.width, picture.height,
                  picture.width * 4, QImage::Format_RGB32);
}

} // namespace

// The grid's widget: a 2-pixel sunken frame around a client area of cells.
class GridControl final : public QFrame {
public:
    GridControl(StringGrid& grid, Application& application, QWidget* parent)
        : QFrame(parent),
          grid_(grid),
          application_(application),
          painter_(grid, application, [this](const std::string& text, int width, int height,
                                             std::uint32_t background, std::uint32_t pen) {
              return CellWithText(text, width, height, background, pen);
          })
    {
        setObjectName(qt::ToQString(grid.Name()));
        setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        setFocusPolicy(Qt::StrongFocus);
        // Every pixel of the client area is painted by us, so Qt need not
        // clear it first; that is what keeps a repaint free of flicker.
        setAttribute(Qt::WA_OpaquePaintEvent);

        repaint_marked_.setSingleShot(true);
        repaint_marked_.setInterval(0);
        QObject::connect(&repaint_marked_, &QTimer::timeout, this, [this] { RepaintMarked(); });
    }

    // Asks for the marked cells to be repainted once the running handler has
    // returned: one request however many cells the handler writes. A timer
    // of 0 ms is due as soon as the handler returns, and unlike a posted
    // event it costs the handler no system call to wake the event loop.
    void ScheduleRepaint() { repaint_marked_.start(); }

    // Updates the marked cells now rather than at the loop's next turn.
    void UpdateMarkedNow()
    {
        if (!repaint_marked_.isActive())
            return;
        repaint_marked_.stop();
        RepaintMarked();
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

        const QRect cells(0, 0, grid_.ColCount() * grid_.CellWidth(), grid_.RowCount() * grid_.CellHeight());
        const QColor background = qt::ToQColor(grid_.Color());
        for (const QRect& strip : client - cells)
            painter.fillRect(strip, background);

        const QRegion cells_to_paint = client & cells;
        std::vector<Rect> rects;
        for (const QRect& rect : cells_to_paint)
            rects.push_back({rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1});
        painter_.Paint(rects);
        const QImage picture = ToQImage(painter_.Picture());
        for (const QRect& rect : cells_to_paint)
            painter.drawImage(rect.topLeft(), picture, rect);
    }

    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange)
            painter_.FontChanged();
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
        for (const QChar character : typed) {
            char16_t key = character.unicode();
            detail::HandOver(application_, grid_.OnKeyPress, &grid_, key);
        }
    }

private:
    // Asks Qt to repaint the cells whose text did change.
    void RepaintMarked()
    {
        // The runs come row by row, left to right, so each one extends the
        // region at its end, which costs the region no search.
        QRegion region;
        for (const Rect& run : grid_.TakeChangedCells())
            region += ToQRect(run);
        if (!region.isEmpty())
            update(region.translated(contentsRect().topLeft()));
    }

    // A cell holding `text`, drawn the grid's own way: its background, then
    // the text clipped to the cell.
    detail::Pixels CellWithText(const std::string& text, int width, int height, std::uint32_t background,
                                std::uint32_t pen)
    {
        detail::Pixels cell(width, height, background);
        QImage image(reinterpret_cast<uchar*>(cell.data.data()), width, height, width * 4, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setFont(font());
        painter.setPen(QColor::fromRgb(pen));
        painter.drawText(QRect(QPoint(2, 2), QSize(width, height)), Qt::AlignLeft | Qt::AlignTop,
                         qt::ToQString(text));
        return cell;
    }

    StringGrid& grid_;
    Application& application_;
    detail::GridPainter painter_;
    QTimer repaint_marked_;
};

struct StringGrid::Impl {
    // The form's window owns it, as Qt parents own their children; the grid
    // takes it away early if it goes first. The application repaints live
    // grids, so a grid whose window has gone quietly paints nothing.
    QPointer<GridControl> widget;
};

StringGrid::StringGrid(Form& parent, std::string name)
    : Component(std::move(name)), impl_(std::make_unique<Impl>())
{
    StartEmpty();
    impl_->widget = new GridControl(*this, parent.App(), parent.impl_->window);
}

StringGrid::~StringGrid() { delete impl_->widget; }

void StringGrid::Invalidate()
{
    if (impl_->widget)
        impl_->widget->update();
}

// Qt scales the whole window to the screen's density itself.
int StringGrid::CellWidth() const { return col_width_; }
int StringGrid::CellHeight() const { return row_height_; }

void StringGrid::ScheduleRepaint()
{
    if (impl_->widget)
        impl_->widget->ScheduleRepaint();
}

void StringGrid::RepaintChanged()
{
    if (impl_->widget)
        impl_->widget->UpdateMarkedNow();
}

void StringGrid::SetBounds(int left, int top, int width, int height)
{
    impl_->widget->setGeometry(left, top, width, height);
}

} // namespace platform
