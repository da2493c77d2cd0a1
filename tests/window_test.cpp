// The game's window: its layout, its start, how it paints the board, and how
// it ends.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/interval_timer.h"
#include "platform/label.h"
#include "platform/string_grid.h"
#include "tests/toolkit.h"
#include "tests/window_fixture.h"

namespace {

using tests::Cells;
using tests::kCellsLeft;
using tests::kCellsTop;
using tests::kStartCar;
using tests::WindowTest;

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

TEST_F(WindowTest, HasItsCaptionClientAreaAndBoardWhereTheLayoutPutsThem)
{
    window->Show();
    EXPECT_EQ(window->Caption(), "tela");
    const tests::Picture picture = tests::Grab(*window);
    EXPECT_EQ(picture.width, 378);
    EXPECT_EQ(picture.height, 560);
    EXPECT_EQ(tests::BoundsOf(window->mat), (platform::Rect{58, 17, 58 + 263, 17 + 535}));
}

// The colour every pixel of a cell must have, by the cell's text.
std::uint32_t LookOf(const std::string& text)
{
    if (text == "C")
        return 0xffff0000u;
    if (text == "X")
        return 0xff000000u;
    return 0xffc0c0c0u;
}

TEST_F(WindowTest, PictureShowsEachCellAsASolidSquareInItsColour)
{
    ShowAndWaitForFirstPaint();
    painted.clear();
    game::write_car(window->mat, 5, 1, game::kObstacle);
    window->mat.Cells(29, 0) = "X";
    window->mat.Cells(0, 64) = "X";
    window->mat.Cells(16, 61) = "X";  // beside the car: cars touch without a seam
    ASSERT_TRUE(tests::RunUntil([this] { return painted.size() >= 10; }));

    const tests::Picture picture = tests::Grab(*window);
    ASSERT_EQ(picture.width, 378);
    ASSERT_EQ(picture.height, 560);

    for (int row = 0; row < 65; ++row) {
        for (int column = 0; column < 30; ++column) {
            const std::uint32_t expected = LookOf(window->mat.Cells(column, row));
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    ASSERT_EQ(picture.At(kCellsLeft + 8 * column + x, kCellsTop + 8 * row + y), expected)
                        << "cell (" << column << ", " << row << ") at pixel " << x << ", " << y;
                }
            }
        }
    }
    // The strips right of and below the cells are the board's silver too.
    for (int y = kCellsTop; y < kCellsTop + 531; ++y) {
        for (int x = kCellsLeft + 240; x < kCellsLeft + 259; ++x)
            ASSERT_EQ(picture.At(x, y), 0xffc0c0c0u) << x << ", " << y;
    }
    for (int y = kCellsTop + 520; y < kCellsTop + 531; ++y) {
        for (int x = kCellsLeft; x < kCellsLeft + 240; ++x)
            ASSERT_EQ(picture.At(x, y), 0xffc0c0c0u) << x << ", " << y;
    }
}

bool Contains(const platform::Rect& rect, int x, int y)
{
    return x >= rect.Left && x < rect.Right && y >= rect.Top && y < rect.Bottom;
}

TEST_F(WindowTest, PictureShowsTheLabelsAtTheirPlaces)
{
    window->Show();
    tests::RunFor(50);
    const tests::Picture picture = tests::Grab(*window);
    const std::uint32_t background = picture.At(2, 2);

    const platform::Rect score_title = tests::BoundsOf(window->Label2);
    const platform::Rect score = tests::BoundsOf(window->lbl_score);
    EXPECT_EQ(score_title.Left, 8);
    EXPECT_EQ(score_title.Top, 24);
    EXPECT_EQ(score.Left, 8);
    EXPECT_EQ(score.Top, 48);
    int title_ink = 0;
    int score_ink = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < 58; ++x) {
            if (picture.At(x, y) == background)
                continue;
            ASSERT_TRUE(Contains(score_title, x, y) || Contains(score, x, y)) << "ink at " << x << ", " << y;
            (Contains(score_title, x, y) ? title_ink : score_ink)++;
        }
    }
    EXPECT_GT(title_ink, 40);  // "Score"
    EXPECT_GT(score_ink, 10);  // "0"
}

// The labels' ink stays clear of the board, with at least one pixel of the
// window's colour between them, for "Score" and for every score up to six
// digits (nearly three hours of play): column 58 is the board's frame, and
// column 57, left of it, keeps the window's colour all the way down.
TEST_F(WindowTest, LabelsInkStaysClearOfTheBoard)
{
    window->Show();
    for (const char* score : {"0", "100000", "999990"}) {
        window->lbl_score.SetCaption(score);
        tests::RunFor(20);
        const tests::Picture picture = tests::Grab(*window);
        const std::uint32_t background = picture.At(2, 2);
        for (int y = 0; y < picture.height; ++y)
            ASSERT_EQ(picture.At(57, y), background) << "ink at 57, " << y << " with the score " << score;
    }
}

TEST_F(WindowTest, ScoreLabelGrowsToTheRightFromItsLeftEdge)
{
    tests::RunFor(20);  // the label has sized itself to "0"
    const platform::Rect before = tests::BoundsOf(window->lbl_score);
    window->lbl_score.SetCaption("12340");
    tests::RunFor(20);
    const platform::Rect after = tests::BoundsOf(window->lbl_score);
    EXPECT_EQ(after.Left, 8);
    EXPECT_EQ(after.Top, 48);
    EXPECT_GT(after.Right, before.Right);
}

TEST_F(WindowTest, FirstPaintDrawsEveryCellOnceRowByRow)
{
    ShowAndWaitForFirstPaint();
    ASSERT_EQ(painted.size(), 1950u);
    for (std::size_t i = 0; i < painted.size(); ++i)
        ASSERT_EQ(painted[i], std::make_pair(static_cast<int>(i % 30), static_cast<int>(i / 30)));
}

TEST_F(WindowTest, RepaintsExactlyTheCellsWhoseTextChangedRowByRow)
{
    ShowAndWaitForFirstPaint();
    painted.clear();
    platform::StringGrid& board = window->mat;
    struct Case {
        const char* name;
        std::function<void()> change;
        Cells expected;
    };
    const Case cases[] = {
        // The car's middle cells in its second row are emptied and filled
        // again as it moves: they look as they did.
        {"a steer one column right, typed",
         [&] { tests::Type(board, u"d"); },
         {{15, 61}, {16, 61}, {14, 62}, {17, 62}, {15, 63}, {16, 63}, {14, 64}, {15, 64}, {16, 64}, {17, 64}}},
        {"cells apart, written out of order",
         [&] {
             board.Cells(20, 40) = "X";
             board.Cells(3, 5) = "X";
             board.Cells(16, 62) = "";
             board.Cells(15, 62) = "C";  // already "C"
         },
         {{3, 5}, {20, 40}, {16, 62}}},
        // Side by side in memory, not on the screen.
        {"the last cell of a row and the first of the next",
         [&] {
             board.Cells(29, 10) = "X";
             board.Cells(0, 11) = "X";
         },
         {{29, 10}, {0, 11}}},
        {"a cell written and written back",
         [&] {
             board.Cells(7, 7) = "X";
             board.Cells(7, 7) = "";
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(PaintedCellsOnceDone(), c.expected);
    }
}

TEST_F(WindowTest, WriteDoesNotPaintBeforeTheHandlerReturns)
{
    ShowAndWaitForFirstPaint();
    painted.clear();
    window->mat.Cells(3, 5) = "X";
    EXPECT_TRUE(painted.empty());
}

// What each key hands the program, the same on every system: the
// characters it types, control characters among them; nothing for keys
// that type nothing, for Tab, which moves the focus, or for a letter typed
// with Alt, which is the desktop's.
TEST_F(WindowTest, BoardPassesOnTypedCharactersOnly)
{
    std::u16string typed;
    window->mat.OnKeyPress = [&](platform::Component* sender, char16_t& key) {
        EXPECT_EQ(sender, &window->mat);
        typed += key;
    };
    window->Show();
    using tests::Key;
    const std::map<Key, std::u16string> keys = {
        {Key::Left, u""}, {Key::Right, u""},      {Key::Up, u""},        {Key::Down, u""},        {Key::F1, u""},
        {Key::Shift, u""}, {Key::Tab, u""},       {Key::Return, u"\r"}, {Key::Escape, u"\x1b"}, {Key::Backspace, u"\b"}};
    for (const auto& [key, types] : keys) {
        typed.clear();
        tests::Press(window->mat, key);
        EXPECT_EQ(typed, types) << "key " << static_cast<int>(key);
    }
    typed.clear();
    tests::Type(window->mat, u"d");
    tests::TypeWithAlt(window->mat, u'a');
    tests::Type(window->mat, u"A");
    tests::Type(window->mat, u"w 7");
    EXPECT_EQ(typed, u"dAw 7");
}

TEST(Program, ShowHandlerRunsBeforeTheWindowIsOnScreenAndClosingEndsTheLoopWithZero)
{
    if (!tests::FormsHaveACloseButton())
        GTEST_SKIP() << "the player cannot close the window here";
    game::num_cols = 0;
    auto& window = tests::application->CreateForm<game::Ttela>();
    bool on_screen_during_show = true;
    int ticks_before_show = 0;
    window.OnShow = [&, show = window.OnShow](platform::Component* sender) {
        on_screen_during_show = tests::OnScreen(window);
        show(sender);
    };
    window.Timer.SetOnTimer([&](platform::Component*) { ticks_before_show += game::num_cols == 0; });

    // The player closes the window from the loop, 400 ms after the start.
    platform::Form player_window(*tests::application, "player");
    platform::IntervalTimer player(player_window, "player's timer");
    player.SetInterval(400);
    player.SetOnTimer([&](platform::Component*) {
        player.SetEnabled(false);
        tests::CloseByUser(window);
    });
    EXPECT_EQ(tests::application->Run(), 0);

    EXPECT_FALSE(on_screen_during_show);
    EXPECT_EQ(ticks_before_show, 0);
    EXPECT_EQ(game::tela, nullptr) << "the loop's end destroys the window";
}

// A window may go before the controls and timers made on it. They stay as
// objects that can be read, written and destroyed, but reach the screen no
// more: nothing done to them paints anything, anywhere, and their timers
// tick no more.
TEST(Controls, OutlivingTheirWindowReachTheScreenNoMoreAndAreDestroyedWithoutHarm)
{
    // Another window, whose board counts its painted cells: nothing done to
    // the first window's controls may repaint it.
    platform::Form other(*tests::application, "other");
    platform::StringGrid other_grid(other, "other grid");
    other_grid.SetBounds(0, 0, 60, 60);
    other_grid.SetDefaultColWidth(8);
    other_grid.SetDefaultRowHeight(8);
    int other_painted = 0;
    other_grid.OnDrawCell = [&](platform::Component*, int, int, platform::Rect, platform::CellState) {
        ++other_painted;
    };
    other.Show();
    ASSERT_TRUE(tests::RunUntil([&] { return other_painted >= 25; }));

    auto window = std::make_unique<platform::Form>(*tests::application, "window");
    auto label = std::make_unique<platform::Label>(*window, "label");
    auto grid = std::make_unique<platform::StringGrid>(*window, "grid");
    auto timer = std::make_unique<platform::IntervalTimer>(*window, "timer");
    label->SetCaption("Score");
    grid->Cells(0, 0) = "X";
    int ticks = 0;
    timer->SetInterval(10);
    timer->SetOnTimer([&](platform::Component*) {
        ++ticks;
        grid->Cells(1, 0) = grid->Cells(1, 0) == "" ? "X" : "";
    });
    window->Show();
    ASSERT_TRUE(tests::RunUntil([&] { return ticks >= 2; }));

    window.reset();
    tests::RunFor(100);  // whatever the window's going uncovers is repainted
    EXPECT_FALSE(timer->Running());
    ticks = 0;
    other_painted = 0;

    label->SetCaption("12340");
    label->SetBounds(10, 10, 8, 20);
    label->SetFont({.Name = "Yu Gothic", .Height = 30, .Bold = true});
    grid->SetBounds(10, 10, 100, 100);
    grid->Cells(2, 2) = "X";
    grid->SetDefaultColWidth(16);
    grid->SetColor(platform::clRed);
    timer->SetInterval(5);
    timer->SetEnabled(false);
    timer->SetEnabled(true);
    EXPECT_FALSE(timer->Running());
    tests::RunFor(100);

    EXPECT_EQ(ticks, 0) << "a timer ticked after its window had gone";
    EXPECT_EQ(other_painted, 0) << "another window was repainted";
    EXPECT_EQ(label->Caption(), "12340");
    EXPECT_EQ(grid->Cells(2, 2), "X");
    label.reset();
    grid.reset();
    timer.reset();
    tests::RunFor(20);
}

// Changing the title bar's buttons of a window on the screen leaves it there,
// and showing it again shows it once.
TEST(Forms, KeepTheScreenWhenTheirButtonsChangeAndRunOnShowOnce)
{
    platform::Form form(*tests::application, "buttons");
    int shows = 0;
    form.OnShow = [&](platform::Component*) { ++shows; };
    form.Show();
    ASSERT_TRUE(tests::RunUntil([&] { return tests::OnScreen(form); }));

    form.SetBorderIcons({.SystemMenu = true, .Minimize = true, .Maximize = false});
    tests::RunFor(50);
    EXPECT_TRUE(tests::OnScreen(form));
    form.Show();
    tests::RunFor(50);
    EXPECT_TRUE(tests::OnScreen(form));
    EXPECT_EQ(shows, 1);
}

// A label takes the size of its caption, in its font, wherever it is placed.
TEST_F(WindowTest, LabelsKeepTheSizeOfTheirCaptionWhenPlacedAnewAndGrowWithTheirFont)
{
    window->Show();
    window->lbl_score.SetCaption("12340");
    tests::RunFor(20);
    const platform::Rect sized = tests::BoundsOf(window->lbl_score);

    window->lbl_score.SetBounds(10, 50, 8, 20);
    tests::RunFor(20);
    const platform::Rect placed = tests::BoundsOf(window->lbl_score);
    EXPECT_EQ(placed.Left, 10);
    EXPECT_EQ(placed.Top, 50);
    EXPECT_EQ(placed.Right - placed.Left, sized.Right - sized.Left);
    EXPECT_EQ(placed.Bottom - placed.Top, sized.Bottom - sized.Top);

    window->lbl_score.SetFont({.Name = "Yu Gothic", .Height = 30, .Bold = false});
    tests::RunFor(20);
    const platform::Rect larger = tests::BoundsOf(window->lbl_score);
    EXPECT_GT(larger.Right - larger.Left, sized.Right - sized.Left);
    EXPECT_GT(larger.Bottom - larger.Top, sized.Bottom - sized.Top);
}

// A window with a board of 5 x 5 cells at (4, 4), each holding a letter that
// the grid draws its own way.
class LetteredBoard {
public:
    explicit LetteredBoard(int cell) : form_(*tests::application, "lettered"), grid_(form_, "letters")
    {
        form_.SetClientSize(200, 200);
        grid_.SetBounds(4, 4, 5 * 24 + 4, 5 * 24 + 4);
        Resize(cell);
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 5; ++column)
                grid_.Cells(column, row) = std::string(1, static_cast<char>('A' + 5 * row + column));
        }
        grid_.OnDrawCell = [this](platform::Component*, int, int, platform::Rect, platform::CellState) { ++painted_; };
        form_.Show();
        WaitForAllCellsPainted();
    }

    void Resize(int cell)
    {
        grid_.SetDefaultColWidth(cell);
        grid_.SetDefaultRowHeight(cell);
    }

    // Waits until each of the 25 cells has been painted since the last wait.
    void WaitForAllCellsPainted()
    {
        EXPECT_TRUE(tests::RunUntil([this] { return painted_ >= 25; }));
        painted_ = 0;
    }

    // The cells as the screen shows them.
    std::vector<std::uint32_t> Cells(int cell)
    {
        const tests::Picture picture = tests::Grab(form_);
        const platform::Rect board = tests::BoundsOf(grid_);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < 5 * cell; ++y) {
            for (int x = 0; x < 5 * cell; ++x)
                pixels.push_back(picture.At(board.Left + 2 + x, board.Top + 2 + y));
        }
        return pixels;
    }

private:
    platform::Form form_;
    platform::StringGrid grid_;
    int painted_ = 0;
};

// Cells with text are drawn once and kept; cells of another size are drawn
// anew, just as a board made at that size draws them.
TEST(Grids, DrawTheirLettersAnewWhenTheCellsChangeSize)
{
    LetteredBoard resized(8);
    resized.Resize(24);
    resized.WaitForAllCellsPainted();
    const std::vector<std::uint32_t> after = resized.Cells(24);

    LetteredBoard made_so(24);
    EXPECT_TRUE(after == made_so.Cells(24)) << "the letters of a board resized from 8 to 24 pixels look otherwise";
}

#if GTEST_HAS_DEATH_TEST
// Controls and timers may be held by the program's own statics, made before
// the layer's and so destroyed after them, once their window has gone: the
// program still ends.
TEST(ProgramDeathTest, EndsWithControlsAndTimersHeldByItsStatics)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Should the end hang, this ends the process otherwise.
            std::thread([] {
                std::this_thread::sleep_for(std::chrono::seconds(30));
                std::_Exit(3);
            }).detach();
            static std::unique_ptr<platform::IntervalTimer> timer;
            static std::unique_ptr<platform::StringGrid> grid;
            static std::unique_ptr<platform::Label> label;
            {
                platform::Form form(*tests::application, "static");
                timer = std::make_unique<platform::IntervalTimer>(form, "static timer");
                grid = std::make_unique<platform::StringGrid>(form, "static grid");
                label = std::make_unique<platform::Label>(form, "static label");
                timer->SetInterval(10);
                timer->SetOnTimer([](platform::Component*) {});
                grid->Cells(0, 0) = "X";
                form.Show();
                tests::RunFor(50);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

} // namespace
