// The layer's message box, as the player meets it: how it looks and how it
// is dismissed.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cmath>

#include "platform/application.h"
#include "tests/support.h"

namespace {

// Shows a box through the application, as the game does, and lets `act` do
// with it what the player would; what MessageBox returned.
int ShowBox(const char* text, const char* caption, unsigned flags, std::function<void(QDialog*)> act)
{
    tests::WhenBoxOpens(std::move(act));
    return tests::application->MessageBox(text, caption, flags);
}

struct Dismissal {
    const char* name;
    std::function<void(QDialog*)> act;
};

TEST(MessageBox, OkReturnSpaceEscapeAndTheCloseButtonEachDismissItWithOk)
{
    const Dismissal dismissals[] = {
        {"OK clicked", [](QDialog* box) { tests::ClickOk(box); }},
        {"Return", [](QDialog* box) { QTest::keyClick(box, Qt::Key_Return); }},
        {"Space", [](QDialog* box) { QTest::keyClick(box->focusWidget(), Qt::Key_Space); }},
        {"Escape", [](QDialog* box) { QTest::keyClick(box, Qt::Key_Escape); }},
        {"close button", [](QDialog* box) { box->close(); }},
    };
    for (const Dismissal& dismissal : dismissals) {
        SCOPED_TRACE(dismissal.name);
        EXPECT_EQ(ShowBox("Game Over", ":/", platform::MB_OK, dismissal.act), platform::IDOK);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the box is still open";
    }
}

// Where the ink of a picture lies, left to right, in the given rows.
std::pair<int, int> InkColumns(const QImage& picture, int top, int bottom)
{
    const QRgb background = picture.pixel(1, top);
    int left = picture.width();
    int right = -1;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

TEST(MessageBox, TextAndOkAreCentredAndALongerCaptionMakesItWider)
{
    int width_for_short_caption = 0;
    ShowBox("Game Over", ":/", platform::MB_OK, [&](QDialog* box) {
        const QImage picture = box->grab().toImage();
        const double middle = (picture.width() - 1) / 2.0;
        const QWidget* text = box->findChild<QLabel*>();
        const auto [left, right] = InkColumns(picture, text->geometry().top(), text->geometry().bottom());
        EXPECT_LE(std::abs((left + right) / 2.0 - middle), 1.5) << "text ink from " << left << " to " << right;
        const QRect ok = box->findChild<QPushButton*>()->geometry();
        EXPECT_LE(std::abs((ok.left() + ok.right()) / 2.0 - middle), 1.0);
        width_for_short_caption = box->width();
        tests::ClickOk(box);
    });

    const QString longer = ":/ and some fifty more characters of caption to show";
    ShowBox("Game Over", longer.toUtf8().constData(), platform::MB_OK, [&](QDialog* box) {
        QFont bold = box->font();
        bold.setBold(true);
        const int more = QFontMetrics(bold).horizontalAdvance(longer) - QFontMetrics(bold).horizontalAdvance(":/");
        EXPECT_GE(box->width(), width_for_short_caption + more);
        tests::ClickOk(box);
    });
}

TEST(MessageBox, ErrorBoxShowsTheDesktopsErrorSignAPlainOneNone)
{
    for (const unsigned flags : {platform::MB_OK, platform::MB_OK | platform::MB_ICONERROR}) {
        ShowBox("something went wrong", "tela", flags, [&](QDialog* box) {
            EXPECT_EQ(tests::LookAt(box).any_picture, flags == (platform::MB_OK | platform::MB_ICONERROR));
            tests::ClickOk(box);
        });
    }
}

} // namespace
