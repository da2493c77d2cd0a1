// The title bar the program draws where a Wayland compositor draws none: a
// click on each of its buttons does what the button shows, and nothing else
// does anything to the window.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <cctype>
#include <ostream>
#include <string>

#include "platform/qt/title_bar.h"

namespace {

using platform::qt::TitleBar;

enum class Then { Open, Minimised, Closed };

struct Click {
    const char* what;
    Qt::WindowFlags buttons;  // the window's
    int press_from_right;    // the pointer's place from the bar's right end, on press
    int release_from_right;  // and on release
    Then then;
};

void PrintTo(const Click& click, std::ostream* out) { *out << click.what; }

class TitleBarClicks : public ::testing::TestWithParam<Click> {};

TEST_P(TitleBarClicks, DoWhatTheButtonUnderThemShows)
{
    const Click& click = GetParam();
    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | click.buttons);
    window.resize(378, 590);
    auto* bar = new TitleBar(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(bar->width(), 378);

    const int middle = TitleBar::kHeight / 2;
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() - click.press_from_right, middle));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() - click.release_from_right, middle));

    EXPECT_EQ(window.isVisible(), click.then != Then::Closed);
    EXPECT_EQ(window.isMinimized(), click.then == Then::Minimised);
}

// The buttons, right to left: close, then minimise where the window has it
// (as the game's window does, and its box not), each 24 pixels with 4
// between them and the bar's end; then the caption.
constexpr Qt::WindowFlags kClose = Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
constexpr Qt::WindowFlags kBoth = kClose | Qt::WindowMinimizeButtonHint;
INSTANTIATE_TEST_SUITE_P(OnTheBar, TitleBarClicks,
                         ::testing::Values(Click{"close", kBoth, 16, 16, Then::Closed},
                                           Click{"minimise", kBoth, 44, 44, Then::Minimised},
                                           Click{"caption", kBoth, 189, 189, Then::Open},
                                           Click{"close pressed, released on minimise", kBoth, 16, 44, Then::Open},
                                           Click{"minimise pressed, released off it", kBoth, 44, 100, Then::Open},
                                           Click{"close alone offered, close", kClose, 16, 16, Then::Closed},
                                           Click{"close alone offered, where minimise goes", kClose, 44, 44,
                                                 Then::Open}),
                         [](const ::testing::TestParamInfo<Click>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c != '\0'; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             }
                             return name;
                         });

} // namespace
