// The Qt implementation of the game's window: the window manager's hints,
// the stand-in for the layout's fonts, the desktop's colours, the keyboard
// focus.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>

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
    EXPECT_EQ(Board()->contentsRect().size(), QSize(259, 531));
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
