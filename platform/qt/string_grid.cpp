#include "platform/string_grid.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <map>
#include <cstdio>
#include <cstdlib>

#include "platform/application.h"
#include "platform/dispatch.h"
#include "platform/form.h"
#include "platform/qt/form_impl.h"
#include "platform/qt/qt_support.h"

namespace platform {

namespace {

// Fills a rectangle of an RGB32 image with one colour, pixel by pixel. For
// a cell of 8 x 8 pixels this is some sixty stores, where a QPainter call
// would first set up its whole pipeline.
void Fill(QImage& image, const QRect& rect, QRgb colour)
{
    const QRect clipped = rect & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line + clipped.left(), line + clipped.right() + 1, colour);
    }
}

// Copies a whole image of a cell's size into the rectangle of a cell.
void Copy(QImage& image, const QRect& rect, const QImage& cell)
{
    for (int y = 0; y < cell.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(cell.constScanLine(y));
        std::copy(from, from + cell.width(), reinterpret_cast<QRgb*>(image.scanLine(rect.top() + y)) + rect.left());
    }
}

} // namespace

// The cells are drawn into an image of the board's cells, which is then put
// on the screen a region at a time.
struct Canvas::Painter {
    QImage& cells;
};

void Canvas::FillRect(const Rect& rect)
{
    if (painter_ == nullptr)
        return;  // only while a cell is being drawn
    Fill(painter_->cells, QRect(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top),
         qt::ToQColor(Brush.Color).rgb());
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

        repaint_marked_.setSingleShot(true);
        repaint_marked_.setInterval(0);
        QObject::connect(&repaint_marked_, &QTimer::timeout, this, [this] { RepaintMarked(); });
        LiveGrids().push_back(this);
    }

    ~GridWidget() override { std::erase(LiveGrids(), this); }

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

    static std::vector<GridWidget*>& LiveGrids()
    {
        static std::vector<GridWidget*> grids;
        return grids;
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

        const QColor background = qt::ToQColor(grid_.Color());
        const QRect cells(0, 0, grid_.ColCount() * grid_.DefaultColWidth(),
                          grid_.RowCount() * grid_.DefaultRowHeight());
        for (const QRect& strip : client - cells)
            painter.fillRect(strip, background);

        const QRegion cells_to_paint = client & cells;
        if (cells_image_.size() != cells.size())
            cells_image_ = QImage(cells.size(), QImage::Format_RGB32);
        MarkCellsIn(cells_to_paint);
        Canvas::Painter canvas_painter{cells_image_};
        for (int row = 0; row < grid_.RowCount(); ++row) {
            for (int column = 0; column < grid_.ColCount(); ++column) {
                if (to_paint_[grid_.Index(column, row)])
                    PaintCell(canvas_painter, background, column, row);
            }
        }
        for (const QRect& rect : cells_to_paint)
            painter.drawImage(rect.topLeft(), cells_image_, rect);
    }

    // The grid draws no focus mark, so gaining or losing the focus (to the
    // "Game Over" box, say) need not repaint the whole board, as Qt would.
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}

    void keyPressEvent(QKeyEvent* event) override
    {
        const QString typed = event->text();
        if (!application_.HandlersLive())
            return;
        // A letter typed with Alt is the desktop's (a menu's accelerator, a
        // shortcut), not a character typed into the grid.
        if (typed.isEmpty() || (event->modifiers() & Qt::AltModifier)) {
            QFrame::keyPressEvent(event);
            return;
        }
        for (const QChar character : typed) {
            char16_t key = character.unicode();
            detail::Dispatch(application_, grid_.OnKeyPress, &grid_, key);
        }
        qt::UpdateMarkedCells();
    }

private:
    QRect ClientCellRect(int column, int row) const
    {
        const int width = grid_.DefaultColWidth();
        const int height = grid_.DefaultRowHeight();
        return QRect(column * width, row * height, width, height);
    }

    // Takes the marked cells and asks Qt to repaint those whose text did
    // change, as one region of row runs.
    void RepaintMarked()
    {
        // Swapped, not moved, so that both lists keep their room from one
        // handler to the next.
        std::swap(taken_, grid_.marked_);
        auto& marked = taken_;
        std::sort(marked.begin(), marked.end());
        std::vector<QRect> runs;
        const int columns = grid_.ColCount();
        std::size_t previous = 0;
        for (const auto& [index, before] : marked) {
            grid_.is_marked_[index] = false;
            if (grid_.cells_[index] == before)
                continue;
            const int row = static_cast<int>(index) / columns;
            const int column = static_cast<int>(index) % columns;
            if (!runs.empty() && index == previous + 1 && column != 0)
                runs.back().setRight(runs.back().right() + grid_.DefaultColWidth());
            else
                runs.push_back(ClientCellRect(column, row));
            previous = index;
        }
        marked.clear();
        if (runs.empty())
            return;
        // The runs come row by row, left to right, so each one extends the
        // region at its end, which costs the region no search.
        QRegion region;
        for (const QRect& run : runs)
            region += run;
        update(region.translated(contentsRect().topLeft()));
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
    void PaintCell(Canvas::Painter& canvas_painter, const QColor& background, int column, int row)
    {
        const QRect rect = ClientCellRect(column, row);
        const std::string& text = grid_.Cells(column, row);
        if (text.empty())
            Fill(cells_image_, rect, background.rgb());
        else
            Copy(cells_image_, rect, CellWithText(text, background));
        if (grid_.OnDrawCell) {
            Canvas& canvas = grid_.Canvas();
            canvas.painter_ = &canvas_painter;
            detail::Dispatch(application_, grid_.OnDrawCell, &grid_, column, row,
                             Rect{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}, CellState{});
            canvas.painter_ = nullptr;
        }
    }

    // A cell holding `text`, drawn the grid's own way: its background, then
    // the text clipped to the cell. Laying out text costs far more than
    // copying a few pixels, so each text is drawn once and kept.
    const QImage& CellWithText(const std::string& text, const QColor& background)
    {
        const QSize size(grid_.DefaultColWidth(), grid_.DefaultRowHeight());
        const QColor pen = qt::ToQColor(clWindowText);
        if (size != drawn_size_ || background != drawn_background_ || pen != drawn_pen_ || font() != drawn_font_) {
            cells_with_text_.clear();
            drawn_size_ = size;
            drawn_background_ = background;
            drawn_pen_ = pen;
            drawn_font_ = font();
        }
        if (auto found = cells_with_text_.find(text); found != cells_with_text_.end())
            return found->second;
        QImage cell(size, QImage::Format_RGB32);
        cell.fill(background);
        QPainter painter(&cell);
        painter.setFont(font());
        painter.setPen(pen);
        painter.drawText(QRect(QPoint(2, 2), size), Qt::AlignLeft | Qt::AlignTop, qt::ToQString(text));
        painter.end();
        return cells_with_text_[text] = std::move(cell);
    }

    StringGrid& grid_;
    Application& application_;
    QTimer repaint_marked_;
    std::vector<std::pair<std::size_t, const std::string*>> taken_;
    QImage cells_image_;
    std::map<std::string, QImage, std::less<>> cells_with_text_;
    QSize drawn_size_;
    QColor drawn_background_;
    QColor drawn_pen_;
    QFont drawn_font_;
    std::vector<bool> to_paint_;
};

void qt::UpdateMarkedCells()
{
    for (GridWidget* grid : GridWidget::LiveGrids())
        grid->UpdateMarkedNow();
}

struct StringGrid::Impl {
    GridWidget* widget;  // owned; a child of the form's window
};

StringGrid::StringGrid(Form& parent, std::string name)
    : Component(std::move(name)), impl_(std::make_unique<Impl>())
{
    impl_->widget = new GridWidget(*this, parent.App(), parent.impl_->window);
    cells_.assign(static_cast<std::size_t>(col_count_) * row_count_, Intern(""));
    is_marked_.assign(cells_.size(), false);
}

StringGrid::~StringGrid() { delete impl_->widget; }

void StringGrid::OutsideTheGrid(int column, int row) const
{
    // Nothing in the game reaches outside the board; if something does, say
    // so loudly rather than touch memory that is not a cell.
    std::fprintf(stderr, "%s: cell (%d, %d) is outside the %d x %d grid\n", Name().c_str(), column, row, col_count_,
                 row_count_);
    std::abort();
}

void StringGrid::Write(int column, int row, std::string_view text)
{
    const std::size_t index = Index(column, row);
    const std::string*& cell = cells_[index];
    if (*cell == text)
        return;
    if (!is_marked_[index]) {
        is_marked_[index] = true;
        marked_.emplace_back(index, cell);
        if (marked_.size() == 1)
            impl_->widget->ScheduleRepaint();
    }
    cell = Intern(text);
}

const std::string* StringGrid::Intern(std::string_view text)
{
    for (const std::string& known : texts_) {
        if (known == text)
            return &known;
    }
    return &texts_.emplace_back(text);
}

void StringGrid::Resize(int col_count, int row_count)
{
    std::vector<const std::string*> resized(static_cast<std::size_t>(col_count) * row_count, Intern(""));
    for (int row = 0; row < std::min(row_count, row_count_); ++row) {
        for (int column = 0; column < std::min(col_count, col_count_); ++column)
            resized[static_cast<std::size_t>(row) * col_count + column] = cells_[Index(column, row)];
    }
    cells_ = std::move(resized);
    marked_.clear();
    is_marked_.assign(cells_.size(), false);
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
