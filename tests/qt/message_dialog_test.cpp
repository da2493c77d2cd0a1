// The Qt layer's message box: where its text and button sit, and how wide it
// is for its caption.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <functional>

#include "platform/application.h"
#include "tests/support.h"

namespace {

// Shows a box through the application, as the game does, and hands the open
// dialog to `look`, which dismisses it.
void ShowBox(const QString& caption, std::function<void(QDialog*)> look)
{
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        poll.stop();
        look(box);
        box->accept();
    });
    poll.start(10);
    tests::application->MessageBox("Game Over", caption.toStdString(), platform::MB_OK);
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

TEST(MessageDialog, TextAndOkAreCentredAndALongerCaptionMakesItWider)
{
    int width_for_short_caption = 0;
    ShowBox(":/", [&](QDialog* box) {
        const QImage picture = box->grab().toImage();
        const double middle = (picture.width() - 1) / 2.0;
        const QWidget* text = box->findChild<QLabel*>();
        const auto [left, right] = InkColumns(picture, text->geometry().top(), text->geometry().bottom());
        EXPECT_LE(std::abs((left + right) / 2.0 - middle), 1.5) << "text ink from " << left << " to " << right;
        const QRect ok = box->findChild<QPushButton*>()->geometry();
        EXPECT_LE(std::abs((ok.left() + ok.right()) / 2.0 - middle), 1.0);
        width_for_short_caption = box->width();
    });

    const QString longer = ":/ and some fifty more characters of caption to show";
    ShowBox(longer, [&](QDialog* box) {
        QFont bold = box->font();
        bold.setBold(true);
        const int more = QFontMetrics(bold).horizontalAdvance(longer) - QFontMetrics(bold).horizontalAdvance(":/");
        EXPECT_GE(box->width(), width_for_short_caption + more);
    });
}

} // namespace
