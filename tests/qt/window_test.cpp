// The Qt implementation of the game's window: the window manager's hints,
// the stand-in for the layout's fonts, the desktop's colours, the keyboard
// focus.

#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "tests/qt/widgets.h"
#include "tests/window_fixture.h"

namespace {

using tests::kCellsLeft;
using tests::kCellsTop;
using tests::WindowTest;

QWidget* Board() { return tests::Widget("mat"); }

TEST_F(WindowTest, OffersMinimiseAndCloseButNoMaximiseButton)
{
    QWidget* form = tests::Widget("tela");
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(Board()->size(), QSize(263, 535));  // the board, edge and all
}

// "Yu Gothic" is missing on most Linux desktops, as here. The face that
// stands in keeps the layout's look: a proportional sans-serif face at the
// layout's pixel sizes, bold for "Score", in labels sized to show their whole
// text however many digits the score gets. (That its ink stays clear of the
// board is the window test's.)
TEST_F(WindowTest, WithTheLayoutsFontMissingTheLabelsKeepTheirLook)
{
    if (QFontDatabase::hasFamily("Yu Gothic"))
        GTEST_SKIP() << "this desktop has the layout's own font";
    window->Show();
    tests::RunFor(20);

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
        EXPECT_EQ(face.bold(), test.pixel_size == 16) << test.name;

        for (const char* caption : test.captions) {
            if (label->text() != caption)
                window->lbl_score.SetCaption(caption);
            tests::RunFor(20);
            // Every bit of ink the text makes lies inside the label.
            const QRect ink = QFontMetrics(label->font()).boundingRect(caption);
            EXPECT_GE(label->width(), ink.right() + 1) << test.name << " \"" << caption << '"';
            EXPECT_GE(label->height(), QFontMetrics(label->font()).height()) << test.name;
        }
    }
}

// The window's face, its labels' text and the board's sunken edge take the
// desktop's colours as they are now: a theme changed during play (light to
// dark, say) reaches them; the board's cells keep theirs.
TEST_F(WindowTest, FollowsTheDesktopsColoursWhenTheThemeChanges)
{
    window->Show();
    const QPalette before = QApplication::palette();
    const QRgb face = qRgb(0x30, 0x30, 0x30);
    const QRgb text = qRgb(0xf0, 0xe0, 0xd0);
    // The edge's lines: outer shadow and highlight, inner dark shadow and light.
    const QRgb shadow = qRgb(0x10, 0x20, 0x30);
    const QRgb highlight = qRgb(0x50, 0x60, 0x70);
    const QRgb dark_shadow = qRgb(0x08, 0x08, 0x08);
    const QRgb light = qRgb(0x40, 0x40, 0x48);
    QPalette dark = before;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
        dark.setColor(role, QColor(face));
    dark.setColor(QPalette::WindowText, QColor(text));
    dark.setColor(QPalette::Dark, QColor(shadow));
    dark.setColor(QPalette::Light, QColor(highlight));
    dark.setColor(QPalette::Shadow, QColor(dark_shadow));
    dark.setColor(QPalette::Midlight, QColor(light));
    QApplication::setPalette(dark);
    const QImage picture = tests::Widget("tela")->grab().toImage();
    QApplication::setPalette(before);

    EXPECT_EQ(picture.pixel(58, 100), shadow);
    EXPECT_EQ(picture.pixel(59, 100), dark_shadow);
    EXPECT_EQ(picture.pixel(100, 17), shadow);
    EXPECT_EQ(picture.pixel(58 + 262, 100), highlight);
    EXPECT_EQ(picture.pixel(58 + 261, 100), light);
    EXPECT_EQ(picture.pixel(100, 17 + 534), highlight);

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

// A window moved to a screen of another density (run by the tests with the
// offscreen platform's two screens, the second at 120 %): the board takes
// whole cells of 10 pixels there, every row whole, the window room for it.
TEST_F(WindowTest, MovedToADenserScreenItsBoardIsWholeThere)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        GTEST_SKIP() << "one screen: the tests run this on the offscreen platform's two (two-screens.json)";
    ShowAndWaitForFirstPaint();
    QWidget* form = tests::Widget("tela");
    ASSERT_EQ(form->devicePixelRatioF(), 1.0);
    form->windowHandle()->setScreen(screens[1]);
    form->move(screens[1]->geometry().topLeft() + QPoint(20, 20));
    // Qt keeps scale factors as floats: 1.2 is 1.19999695 there.
    ASSERT_TRUE(tests::RunUntil([&] { return std::abs(form->devicePixelRatioF() - 1.2) < 0.001; }))
        << "the window on the second screen";
    tests::RunFor(50);

    const QImage picture = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The board at (58, 17) scaled, inside an edge of 2; the cells of 10.
    const int left = 70 + 2;
    const int top = 20 + 2;
    ASSERT_GE(picture.height(), top + 65 * 10 + 2) << "the window holds the whole board";
    for (int row = 0; row < 65; ++row) {
        for (int column = 0; column < 30; ++column) {
            const QRgb expected = window->mat.Cells(column, row) == "C" ? qRgb(255, 0, 0) : qRgb(192, 192, 192);
            for (const QPoint corner : {QPoint(0, 0), QPoint(9, 9)}) {
                ASSERT_EQ(picture.pixel(left + column * 10 + corner.x(), top + row * 10 + corner.y()), expected)
                    << "cell (" << column << ", " << row << ")";
            }
        }
    }
    EXPECT_NE(picture.pixel(left, top + 650), qRgb(192, 192, 192)) << "the edge right below the last row";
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

} // namespace
