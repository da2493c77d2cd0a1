#include "platform/string_grid.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/form_impl.h"
#include "platform/qt_support.h"

namespace platform {

struct Canvas::Painter {
    QPainter& painter;
};

void Canvas::FillRect(const Rect& rect)
{
    if (painter_ == nullptr)
        return;  // only while a cell is being drawn
    painter_->painter.fillRect(QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top),
                               qt::ToQColor(Brush.Color));
}

// The grid's widget: a 2-pixel sunken frame around a client area of cells.
class GridWidget final : public QFrame {
public:
    GridWidget(StringGrid& grid, Application& application, QWidget* parent)
        : QFrame(parent), grid_(grid), application_(application)
    {
        setObjectName(qt::ToQString(grid.Name()));
        setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        setFocusPolicy(Qt::StrongFocus);
        // Every pixel of the client area is painted by us, so Qt need not
        // clear it first; that is what keeps a repaint free of flicker.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // A cell's rectangle in the widget's own coordinates.
    QRect CellRect(int column, int row) const
    {
        return ClientCellRect(column, row).translated(contentsRect().topLeft());
    }

    void MarkCell(int column, int row) { update(CellRect(column, row)); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        if (!contentsRect().contains(event->region().boundingRect()))
            drawFrame(&painter);

        const QPoint origin = contentsRect().topLeft();
        const QRegion client = event->region().translated(-origin) & QRect(QPoint(0, 0), contentsRect().size());
        painter.translate(origin);

        const QColor background = qt::ToQColor(grid_.Color());
        const QRect cells(0, 0, grid_.ColCount() * grid_.DefaultColWidth(),
                          grid_.RowCount() * grid_.DefaultRowHeight());
        for (const QRect& strip : client - cells)
            painter.fillRect(strip, background);

        MarkCellsIn(client & cells);
        Canvas::Painter canvas_painter{painter};
        painter.setPen(qt::ToQColor(clWindowText));
        for (int row = 0; row < grid_.RowCount(); ++row) {
            for (int column = 0; column < grid_.ColCount(); ++column) {
                if (to_paint_[grid_.Index(column, row)])
                    PaintCell(painter, canvas_painter, background, column, row);
            }
        }
    }

    // The grid draws no focus mark, so gaining or losing the focus (to the
    // "Game Over" box, say) need not repaint the whole board, as Qt would.
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}

    void keyPressEvent(QKeyEvent* event) override
    {
        const QString typed = event->text();
        if (application_.Quitting())
            return;
        if (typed.isEmpty()) {
            QFrame::keyPressEvent(event);
            return;
        }
        for (const QChar character : typed) {
            char16_t key = character.unicode();
            qt::Dispatch(grid_.OnKeyPress, &grid_, key);
        }
    }

private:
    QRect ClientCellRect(int column, int row) const
    {
        const int width = grid_.DefaultColWidth();
        const int height = grid_.DefaultRowHeight();
        return QRect(column * width, row * height, width, height);
    }

    // Flags the cells that the region touches, and clears all others.
    void MarkCellsIn(const QRegion& region)
    {
        to_paint_.assign(static_cast<std::size_t>(grid_.ColCount()) * grid_.RowCount(), false);
        const int width = grid_.DefaultColWidth();
        const int height = grid_.DefaultRowHeight();
        for (const QRect& rect : region) {
            for (int row = rect.top() / height; row <= rect.bottom() / height; ++row) {
                for (int column = rect.left() / width; column <= rect.right() / width; ++column)
                    to_paint_[grid_.Index(column, row)] = true;
            }
        }
    }

    // The grid's own drawing of a cell, then the program's.
    void PaintCell(QPainter& painter, Canvas::Painter& canvas_painter, const QColor& background, int column,
                   int row)
    {
        const QRect rect = ClientCellRect(column, row);
        painter.fillRect(rect, background);
        const std::string& text = grid_.Cells(column, row);
        if (!text.empty()) {
            painter.save();
            painter.setClipRect(rect);
            painter.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, qt::ToQString(text));
            painter.restore();
        }
        if (grid_.OnDrawCell) {
            Canvas& canvas = grid_.Canvas();
            canvas.painter_ = &canvas_painter;
            qt::Dispatch(grid_.OnDrawCell, &grid_, column, row,
                         Rect{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}, CellState{});
            canvas.painter_ = nullptr;
        }
    }

    StringGrid& grid_;
    Application& application_;
    std::vector<bool> to_paint_;
};

struct StringGrid::Impl {
    GridWidget* widget;  // owned; a child of the form's window
};

StringGrid::StringGrid(Form& parent, std::string name)
    : Component(std::move(name)), impl_(std::make_unique<Impl>())
{
    impl_->widget = new GridWidget(*this, parent.App(), parent.impl_->window);
    texts_.resize(static_cast<std::size_t>(col_count_) * row_count_);
}

StringGrid::~StringGrid() { delete impl_->widget; }

std::size_t StringGrid::Index(int column, int row) const
{
    if (column < 0 || column >= col_count_ || row < 0 || row >= row_count_) {
        // Nothing in the game reaches outside the board; if something does,
        // say so loudly rather than touch memory that is not a cell.
        std::fprintf(stderr, "%s: cell (%d, %d) is outside the %d x %d grid\n", Name().c_str(), column, row,
                     col_count_, row_count_);
        std::abort();
    }
    return static_cast<std::size_t>(row) * col_count_ + column;
}

const std::string& StringGrid::Read(int column, int row) const { return texts_[Index(column, row)]; }

void StringGrid::Write(int column, int row, std::string_view text)
{
    std::string& cell = texts_[Index(column, row)];
    if (cell == text)
        return;
    cell = text;
    impl_->widget->MarkCell(column, row);
}

void StringGrid::Resize(int col_count, int row_count)
{
    std::vector<std::string> resized(static_cast<std::size_t>(col_count) * row_count);
    for (int row = 0; row < std::min(row_count, row_count_); ++row) {
        for (int column = 0; column < std::min(col_count, col_count_); ++column)
            resized[static_cast<std::size_t>(row) * col_count + column] = std::move(texts_[Index(column, row)]);
    }
    texts_ = std::move(resized);
    col_count_ = col_count;
    row_count_ = row_count;
    impl_->widget->update();
}

void StringGrid::SetColCount(int count) { Resize(count, row_count_); }
void StringGrid::SetRowCount(int count) { Resize(col_count_, count); }

void StringGrid::SetDefaultColWidth(int pixels)
{
    col_width_ = pixels;
    impl_->widget->update();
}

void StringGrid::SetDefaultRowHeight(int pixels)
{
    row_height_ = pixels;
    impl_->widget->update();
}

void StringGrid::SetBounds(int left, int top, int width, int height)
{
    impl_->widget->setGeometry(left, top, width, height);
}

void StringGrid::SetColor(platform::Color color)
{
    color_ = color;
    impl_->widget->update();
}

} // namespace platform
