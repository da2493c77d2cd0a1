// The game's window: its layout, its start, how it paints the board, and how
// it ends.

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <vector>

#include "app/tela.h"
#include "game/board.h"
#include "tests/support.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

const Cells kStartCar = {{15, 61}, {14, 62}, {15, 62}, {16, 62}, {15, 63}, {14, 64}, {16, 64}};

// Where the board's cells begin in the window: the board at (58, 17), inside
// its 2-pixel border.
constexpr int kCellsLeft = 58 + 2;
constexpr int kCellsTop = 17 + 2;

class WindowTest : public ::testing::Test {
protected:
    WindowTest()
    {
        // As at the start of a process: nothing has shown the board yet.
        game::num_cols = 0;
        game::num_rows = 0;
        window = std::make_unique<game::Ttela>(*tests::application);
    }

    QWidget* Board() const { return tests::Widget("mat"); }

    // Records every cell the board paints, in order, and still paints it.
    void CountPaintedCells()
    {
        window->mat.OnDrawCell = [this, draw = window->mat.OnDrawCell](platform::Component* sender, int column,
                                                                        int row, platform::Rect rect,
                                                                        platform::CellState state) {
            painted.emplace_back(column, row);
            draw(sender, column, row, rect, state);
        };
    }

    void ShowAndWaitForFirstPaint()
    {
        CountPaintedCells();
        window->Show();
        ASSERT_TRUE(tests::RunUntil([this] { return painted.size() >= 1950; }));
        tests::RunFor(50);
    }

    std::unique_ptr<game::Ttela> window;
    Cells painted;
};

TEST_F(WindowTest, BeforeShowingTheBoardIsEmptyAndBothTimersRun)
{
    EXPECT_EQ(game::tela, window.get());
    EXPECT_EQ(game::num_cols, 0);
    EXPECT_EQ(game::num_rows, 0);
    EXPECT_EQ(tests::CellsHolding(window->mat, "").size(), 30u * 65u);

    EXPECT_EQ(window->Timer.Interval(), 150u);
    EXPECT_EQ(window->timer_score.Interval(), 1000u);
    EXPECT_TRUE(window->Timer.Running());
    EXPECT_TRUE(window->timer_score.Running());
}

TEST_F(WindowTest, ShowingPlacesThePlayerCarAndNothingElse)
{
    window->Show();

    EXPECT_EQ(game::num_cols, 30);
    EXPECT_EQ(game::num_rows, 65);
    EXPECT_TRUE(window->DoubleBuffered());
    EXPECT_EQ(tests::CellsHolding(window->mat, "C"), kStartCar);
    EXPECT_EQ(tests::CellsHolding(window->mat, "").size(), 30u * 65u - 7u);
    EXPECT_EQ(window->lbl_score.Caption(), "0");
}

TEST_F(WindowTest, HasItsCaptionSizeAndNoMaximiseButton)
{
    QWidget* form = tests::Widget("tela");
    EXPECT_EQ(window->Caption(), "tela");
    EXPECT_EQ(form->size(), QSize(378, 560));
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(Board()->geometry(), QRect(58, 17, 263, 535));
    EXPECT_EQ(Board()->contentsRect().size(), QSize(259, 531));
}

// The colour every pixel of a cell must have, by the cell's text.
QRgb LookOf(const std::string& text)
{
    if (text == "C")
        return qRgb(255, 0, 0);
    if (text == "X")
        return qRgb(0, 0, 0);
    return qRgb(192, 192, 192);
}

TEST_F(WindowTest, PictureShowsEachCellAsASolidSquareInItsColour)
{
    window->Show();
    game::write_car(window->mat, 5, 1, game::kObstacle);
    window->mat.Cells(29, 0) = "X";
    window->mat.Cells(0, 64) = "X";
    window->mat.Cells(16, 61) = "X";  // beside the car: cars touch without a seam

    const QImage picture = tests::Widget("tela")->grab().toImage();
    ASSERT_EQ(picture.size(), QSize(378, 560));

    for (int row = 0; row < 65; ++row) {
        for (int column = 0; column < 30; ++column) {
            const QRgb expected = LookOf(window->mat.Cells(column, row));
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const QPoint pixel(kCellsLeft + 8 * column + x, kCellsTop + 8 * row + y);
                    ASSERT_EQ(picture.pixel(pixel), expected)
                        << "cell (" << column << ", " << row << ") at pixel " << x << ", " << y;
                }
            }
        }
    }
    // The strips right of and below the cells are the board's silver too.
    for (int y = kCellsTop; y < kCellsTop + 531; ++y) {
        for (int x = kCellsLeft + 240; x < kCellsLeft + 259; ++x)
            ASSERT_EQ(picture.pixel(x, y), qRgb(192, 192, 192)) << x << ", " << y;
    }
    for (int y = kCellsTop + 520; y < kCellsTop + 531; ++y) {
        for (int x = kCellsLeft; x < kCellsLeft + 240; ++x)
            ASSERT_EQ(picture.pixel(x, y), qRgb(192, 192, 192)) << x << ", " << y;
    }
}

TEST_F(WindowTest, PictureShowsTheLabelsAtTheirPlaces)
{
    window->Show();
    const QImage picture = tests::Widget("tela")->grab().toImage();
    const QRgb background = picture.pixel(2, 2);

    const QRect score_title(8, 24, tests::Widget("Label2")->width(), tests::Widget("Label2")->height());
    const QRect score(8, 48, tests::Widget("lbl_score")->width(), tests::Widget("lbl_score")->height());
    int title_ink = 0;
    int score_ink = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < 58; ++x) {
            if (picture.pixel(x, y) == background)
                continue;
            ASSERT_TRUE(score_title.contains(x, y) || score.contains(x, y)) << "ink at " << x << ", " << y;
            (score_title.contains(x, y) ? title_ink : score_ink)++;
        }
    }
    EXPECT_GT(title_ink, 40);  // "Score"
    EXPECT_GT(score_ink, 10);  // "0"
    EXPECT_EQ(tests::Widget("Label2")->font().pixelSize(), 16);
    EXPECT_TRUE(tests::Widget("Label2")->font().bold());
    EXPECT_EQ(tests::Widget("lbl_score")->font().pixelSize(), 15);
}

// "Yu Gothic" is missing on most Linux desktops, as here. The face that
// stands in keeps the layout's look: a proportional sans-serif face at the
// layout's pixel sizes, in labels sized to show their whole text however
// many digits the score gets; and the labels' ink stays clear of the board,
// with at least one pixel of the window's colour between them, for "Score"
// and for every score up to six digits (nearly three hours of play).
TEST_F(WindowTest, WithTheLayoutsFontMissingTheLabelsKeepTheirLookAndStayClearOfTheBoard)
{
    if (QFontDatabase::hasFamily("Yu Gothic"))
        GTEST_SKIP() << "this desktop has the layout's own font";
    window->Show();

    struct LabelCase {
        const char* name;
        int pixel_size;
        std::vector<const char*> captions;  // the first is the label's own
    };
    const LabelCase labels[] = {
        {"Label2", 16, {"Score"}},
        {"lbl_score", 15, {"0", "99990", "999990", "2147483640"}},
    };
    for (const LabelCase& test : labels) {
        auto* label = qobject_cast<QLabel*>(tests::Widget(test.name));
        ASSERT_NE(label, nullptr);
        const QFontInfo face(label->font());
        EXPECT_NE(face.family(), "Yu Gothic");
        EXPECT_FALSE(face.fixedPitch()) << test.name << ": " << face.family().toStdString();
        EXPECT_EQ(face.pixelSize(), test.pixel_size) << test.name;

        for (const char* caption : test.captions) {
            if (label->text() != caption)
                window->lbl_score.SetCaption(caption);
            // Every bit of ink the text makes lies inside the label.
            const QRect ink = QFontMetrics(label->font()).boundingRect(caption);
            EXPECT_GE(label->width(), ink.right() + 1) << test.name << " \"" << caption << '"';
            EXPECT_GE(label->height(), QFontMetrics(label->font()).height()) << test.name;
        }
    }

    // Column 58 is the board's frame; column 57, left of it, keeps the
    // window's colour all the way down, whichever score is shown.
    for (const char* score : {"0", "100000", "999990"}) {
        window->lbl_score.SetCaption(score);
        const QImage picture = tests::Widget("tela")->grab().toImage();
        const QRgb background = picture.pixel(2, 2);
        for (int y = 0; y < picture.height(); ++y)
            ASSERT_EQ(picture.pixel(57, y), background) << "ink at 57, " << y << " with the score " << score;
    }
}

// The window's face and its labels' text take the desktop's colours as they
// are now: a theme changed during play (light to dark, say) reaches them.
TEST_F(WindowTest, FollowsTheDesktopsColoursWhenTheThemeChanges)
{
    window->Show();
    const QPalette before = QApplication::palette();
    const QRgb face = qRgb(0x30, 0x30, 0x30);
    const QRgb text = qRgb(0xf0, 0xe0, 0xd0);
    QPalette dark = before;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        dark.setColor(role, QColor(face));
    dark.setColor(QPalette::WindowText, QColor(text));
    QApplication::setPalette(dark);
    const QImage picture = tests::Widget("tela")->grab().toImage();
    QApplication::setPalette(before);

    EXPECT_EQ(picture.pixel(2, 2), face);
    EXPECT_EQ(picture.pixel(370, 550), face);
    int text_pixels = 0;
    for (const QRect& label : {tests::Widget("Label2")->geometry(), tests::Widget("lbl_score")->geometry()}) {
        for (int y = label.top(); y <= label.bottom(); ++y) {
            for (int x = label.left(); x <= label.right(); ++x)
                text_pixels += picture.pixel(x, y) == text;
        }
    }
    EXPECT_GT(text_pixels, 20) << "the labels' text is not in the new text colour";
    EXPECT_EQ(picture.pixel(kCellsLeft, kCellsTop), qRgb(192, 192, 192)) << "the board keeps its silver";
}

TEST_F(WindowTest, ScoreLabelGrowsToTheRightFromItsLeftEdge)
{
    const QRect before = tests::Widget("lbl_score")->geometry();
    window->lbl_score.SetCaption("12340");
    const QRect after = tests::Widget("lbl_score")->geometry();
    EXPECT_EQ(after.topLeft(), QPoint(8, 48));
    EXPECT_GT(after.width(), before.width());
}

TEST_F(WindowTest, FirstPaintDrawsEveryCellOnceRowByRow)
{
    ShowAndWaitForFirstPaint();
    ASSERT_EQ(painted.size(), 1950u);
    for (std::size_t i = 0; i < painted.size(); ++i)
        ASSERT_EQ(painted[i], std::make_pair(static_cast<int>(i % 30), static_cast<int>(i / 30)));
}

TEST_F(WindowTest, OnlyWrittenCellsAreRepainted)
{
    ShowAndWaitForFirstPaint();
    painted.clear();

    window->mat.Cells(20, 40) = "X";
    window->mat.Cells(3, 5) = "X";
    window->mat.Cells(15, 62) = "";
    window->mat.Cells(14, 62) = "C";  // already "C": nothing to repaint
    ASSERT_TRUE(tests::RunUntil([this] { return painted.size() >= 3; }));
    tests::RunFor(50);

    EXPECT_EQ(painted, (Cells{{3, 5}, {20, 40}, {15, 62}}));
}

TEST_F(WindowTest, WriteDoesNotPaintBeforeTheHandlerReturns)
{
    ShowAndWaitForFirstPaint();
    painted.clear();
    window->mat.Cells(3, 5) = "X";
    EXPECT_TRUE(painted.empty());
}

TEST_F(WindowTest, BoardKeepsTheKeyboardFocus)
{
    window->Show();
    QWidget* form = tests::Widget("tela");
    form->activateWindow();
    ASSERT_TRUE(tests::RunUntil([&] { return QApplication::focusWidget() == Board(); }));

    QTest::keyClick(Board(), Qt::Key_Tab);
    QTest::keyClick(Board(), Qt::Key_Backtab);
    QTest::keyClick(Board(), Qt::Key_Down);
    QTest::mouseClick(tests::Widget("Label2"), Qt::LeftButton);
    QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(340, 300));
    tests::RunFor(20);
    EXPECT_EQ(QApplication::focusWidget(), Board());
}

TEST_F(WindowTest, BoardPassesOnTypedCharactersOnly)
{
    std::u16string typed;
    window->mat.OnKeyPress = [&](platform::Component* sender, char16_t& key) {
        EXPECT_EQ(sender, &window->mat);
        typed += key;
    };
    window->Show();
    for (const Qt::Key key : {Qt::Key_D, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_F1, Qt::Key_Shift})
        QTest::keyClick(Board(), key);
    QTest::keyClick(Board(), 'A');
    QTest::keyClicks(Board(), "w 7");
    EXPECT_EQ(typed, u"dAw 7");
}

TEST(Program, ShowHandlerRunsBeforeTheWindowIsOnScreenAndClosingEndsTheLoopWithZero)
{
    game::num_cols = 0;
    auto& window = tests::application->CreateForm<game::Ttela>();
    bool on_screen_during_show = true;
    int ticks_before_show = 0;
    window.OnShow = [&, show = window.OnShow](platform::Component* sender) {
        QWindow* handle = tests::Widget("tela")->windowHandle();
        on_screen_during_show = handle != nullptr && handle->isVisible();
        show(sender);
    };
    window.Timer.SetOnTimer([&](platform::Component*) { ticks_before_show += game::num_cols == 0; });

    // The window closes itself from the loop, as the close box would.
    QTimer::singleShot(400, [] { tests::Widget("tela")->close(); });
    EXPECT_EQ(tests::application->Run(), 0);

    EXPECT_FALSE(on_screen_during_show);
    EXPECT_EQ(ticks_before_show, 0);
    EXPECT_EQ(game::tela, nullptr) << "the loop's end destroys the window";
    EXPECT_EQ(tests::Widget("tela"), nullptr);
}

} // namespace
