// The layer's promises about the program's handlers, through the real event
// loop: a failing handler is shown in one box at a time while nothing else
// is handed to the program, and the loop goes on; a handler may replace or
// remove itself while it runs.

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/form.h"
#include "platform/interval_timer.h"
#include "platform/string_grid.h"
#include "tests/support.h"
#include "tests/toolkit.h"

namespace {

// A window with a grid and a 10 ms timer, and message boxes that record
// what they show and, like a real box, run an event loop of their own for
// a while before they are dismissed.
class HandlerTest : public ::testing::Test {
protected:
    HandlerTest()
    {
        grid.SetBounds(0, 0, 100, 100);
        grid.SetDefaultColWidth(8);  // all 5 x 5 cells in view
        grid.SetDefaultRowHeight(8);
        timer.SetInterval(10);
        real_box_ = tests::application->SetMessageBoxHandler(
            [this](std::string_view text, std::string_view caption, unsigned flags) {
                Box box{std::string(text), std::string(caption), flags, ticks, keys};
                ++open_boxes;
                most_open_boxes = std::max(most_open_boxes, open_boxes);
                WhileTheBoxIsOpen();
                tests::RunModalLoopFor(100);
                box.ticks_after = ticks;
                box.keys_after = keys;
                boxes.push_back(box);
                --open_boxes;
                if (static_cast<int>(boxes.size()) == boxes_to_see)
                    tests::application->Terminate();
                return platform::IDOK;
            });
    }

    ~HandlerTest() override { tests::application->SetMessageBoxHandler(real_box_); }

    // What a test does while the box is open: by default, type on the grid.
    virtual void WhileTheBoxIsOpen() { tests::Type(grid, u"abc"); }

    struct Box {
        std::string text;
        std::string caption;
        unsigned flags;
        int ticks_before;
        int keys_before;
        int ticks_after = 0;
        int keys_after = 0;
    };

    platform::Form window{*tests::application, "window"};
    platform::StringGrid grid{window, "grid"};
    platform::IntervalTimer timer{window, "timer"};
    int ticks = 0;
    int keys = 0;
    int open_boxes = 0;
    int most_open_boxes = 0;
    int boxes_to_see = 3;
    std::vector<Box> boxes;

private:
    platform::Application::MessageBoxHandler real_box_;
};

TEST_F(HandlerTest, FailingTimerHandlerShowsOneBoxAtATimeAndTheLoopGoesOn)
{
    timer.SetOnTimer([this](platform::Component*) {
        ++ticks;
        throw std::runtime_error("tick " + std::to_string(ticks) + " went wrong");
    });
    grid.OnKeyPress = [this](platform::Component*, char16_t&) { ++keys; };

    EXPECT_EQ(tests::application->Run(), 0);

    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(most_open_boxes, 1) << "a box opened inside another";
    for (const Box& box : boxes) {
        EXPECT_EQ(box.caption, tests::application->Title());
        EXPECT_EQ(box.flags, platform::MB_OK | platform::MB_ICONERROR);
        EXPECT_EQ(box.ticks_after, box.ticks_before) << "a tick was handled while its box was open";
        EXPECT_EQ(box.keys_after, box.keys_before) << "a key was handled while its box was open";
    }
    // Each box tells the error that opened it, and the timer went on after it.
    EXPECT_EQ(boxes[0].text, "tick 1 went wrong");
    EXPECT_EQ(boxes[1].text, "tick 2 went wrong");
    EXPECT_EQ(boxes[2].text, "tick 3 went wrong");
}

TEST_F(HandlerTest, FailingKeyHandlerShowsItsErrorOnceTheKeyIsDone)
{
    boxes_to_see = 1;
    grid.OnKeyPress = [this](platform::Component*, char16_t& key) {
        ++keys;
        if (key == u'x')
            throw std::runtime_error("no x here");
    };
    timer.SetOnTimer([this](platform::Component*) {
        timer.SetOnTimer(nullptr);
        tests::Type(grid, u"ax");
    });

    EXPECT_EQ(tests::application->Run(), 0);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "no x here");
    EXPECT_EQ(boxes[0].keys_before, 2);
    EXPECT_EQ(boxes[0].keys_after, 2) << "a key was handled while the box was open";
}

TEST_F(HandlerTest, CharacterOfTwoUnitsFailingOnTheFirstHandsOverNoSecond)
{
    boxes_to_see = 1;
    grid.OnKeyPress = [this](platform::Component*, char16_t&) {
        ++keys;
        throw std::runtime_error("no faces here");
    };
    timer.SetOnTimer([this](platform::Component*) {
        timer.SetOnTimer(nullptr);
        tests::TypeOneKey(grid, u"\U0001F600");
    });
    EXPECT_EQ(tests::application->Run(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].keys_before, 1) << "the second unit reached the program before the box";
    EXPECT_EQ(boxes[0].keys_after, 1);
}

TEST_F(HandlerTest, PeriodsThatPassWhileAKeyIsHandledMakeOneTickAndNoMore)
{
    // Every other tick runs past its period and a key comes meanwhile: the
    // loop then finds both the timer's period and the key waiting. The key
    // is handled first and stalls past another period; the tick after it
    // takes all the periods that passed, and the next tick waits for a new
    // one, some 13 ms later. A tick right behind it would be one too many.
    // (A machine that stalls more than 11 ms now and then can bring a tick
    // that close by chance; without the merge every other tick is.)
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    constexpr int kPeriod = 20;
    std::vector<Clock::time_point> tick_times;
    timer.SetInterval(kPeriod);
    grid.OnKeyPress = [](platform::Component*, char16_t&) { std::this_thread::sleep_for(milliseconds(25)); };
    timer.SetOnTimer([&](platform::Component*) {
        tick_times.push_back(Clock::now());
        if (tick_times.size() == 30) {
            timer.SetOnTimer(nullptr);
            tests::application->Terminate();
        } else if (tick_times.size() % 2 == 1) {
            tests::PostTyped(grid, u'k');
            std::this_thread::sleep_for(milliseconds(kPeriod + 2));
        }
    });
    EXPECT_EQ(tests::application->Run(), 0);  // the real loop, waiting as in play
    int right_behind = 0;
    for (std::size_t i = 1; i < tick_times.size(); ++i)
        right_behind += tick_times[i] - tick_times[i - 1] < milliseconds(2) ? 1 : 0;
    EXPECT_LE(right_behind, 2) << "of " << tick_times.size() << " ticks";
}

TEST_F(HandlerTest, WhenTheErrorBoxItselfFailsTheProgramGoesOn)
{
    tests::application->SetMessageBoxHandler([](std::string_view, std::string_view, unsigned) -> int {
        throw std::runtime_error("no box today");
    });
    timer.SetOnTimer([this](platform::Component*) {
        if (++ticks == 1)
            throw std::runtime_error("the first tick went wrong");
        if (ticks == 3)
            tests::application->Terminate();
    });
    EXPECT_EQ(tests::application->Run(), 0);
    EXPECT_EQ(ticks, 3) << "the ticks stopped after the error";
}

class PaintingHandlerTest : public HandlerTest {
protected:
    void WhileTheBoxIsOpen() override
    {
        cells_drawn_before_box = cells_drawn;
        grid.Cells(1, 1) = "y";  // painted behind the box, failing again
    }

    int cells_drawn = 0;
    int cells_drawn_before_box = 0;
};

TEST_F(PaintingHandlerTest, FailingPaintHandlerShowsOneBoxAfterThePaintAndTheGridGoesOnPainting)
{
    boxes_to_see = 1;
    grid.OnDrawCell = [&](platform::Component*, int, int, platform::Rect, platform::CellState) {
        ++cells_drawn;
        throw std::runtime_error("cannot draw");
    };
    EXPECT_EQ(tests::application->Run(), 0);

    ASSERT_EQ(boxes.size(), 1u) << "one box for every failing cell of the paint, and of the next";
    EXPECT_EQ(boxes[0].text, "cannot draw");
    EXPECT_EQ(cells_drawn_before_box, 25) << "the box opened before the paint was done";
    EXPECT_EQ(cells_drawn, 25 + 1) << "every cell of the first paint, then the one written";
}

TEST_F(HandlerTest, TimerHandlerMayRemoveOrReplaceItselfWhileItRuns)
{
    // Captures on the heap, which the handler still reads after it has
    // removed itself.
    const std::string said_first = std::string(100, 'a');
    std::vector<std::string> heard;
    timer.SetOnTimer([&, said = said_first](platform::Component*) {
        timer.SetOnTimer(nullptr);
        heard.push_back(said);
    });
    ASSERT_TRUE(tests::RunUntil([&] { return !heard.empty(); }));
    tests::RunFor(100);
    EXPECT_EQ(heard, std::vector<std::string>{said_first}) << "a removed handler ticked again";
    EXPECT_FALSE(timer.Running());

    const std::string said_next = std::string(100, 'b');
    timer.SetOnTimer([&, said = said_first](platform::Component*) {
        timer.SetOnTimer([&](platform::Component*) { heard.push_back(said_next); });
        heard.push_back(said);
    });
    ASSERT_TRUE(tests::RunUntil([&] { return heard.size() >= 3; }));
    EXPECT_EQ(heard[1], said_first);
    EXPECT_EQ(heard[2], said_next);
}

TEST_F(HandlerTest, KeyHandlerMayReplaceItselfWhileItRuns)
{
    std::u16string first;
    std::u16string then;
    grid.OnKeyPress = [&, log = std::u16string(100, u'-')](platform::Component*, char16_t& key) {
        grid.OnKeyPress = [&](platform::Component*, char16_t& next) { then += next; };
        first = log.substr(0, 1) + key;
    };
    window.Show();
    tests::Type(grid, u"xyz");
    EXPECT_EQ(first, u"-x");
    EXPECT_EQ(then, u"yz");
}

} // namespace
