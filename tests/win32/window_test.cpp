// The Win32 implementation of the game's window: its frame and buttons, the
// board's edge, where the keyboard focus goes, and a change of the screen's
// density while it runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/interval_timer.h"
#include "platform/win32/win32_support.h"

#include "tests/toolkit.h"
#include "tests/window_fixture.h"

namespace {

using tests::WindowTest;
using platform::win32::SystemWindow;

HWND HandleOf(const platform::Component& component)
{
    HWND found = nullptr;
    const auto search = [&](HWND window) {
        if (GetPropW(window, SystemWindow::kComponentProperty) == &component)
            found = window;
    };
    for (HWND top = GetTopWindow(nullptr); top != nullptr && found == nullptr; top = GetWindow(top, GW_HWNDNEXT)) {
        DWORD process = 0;
        GetWindowThreadProcessId(top, &process);
        if (process != GetCurrentProcessId())
            continue;
        search(top);
        for (HWND child = GetWindow(top, GW_CHILD); child != nullptr && found == nullptr;
             child = GetWindow(child, GW_HWNDNEXT))
            search(child);
    }
    return found;
}

TEST_F(WindowTest, OffersMinimiseAndCloseButNoMaximiseButtonOnASizeableFrame)
{
    const auto style = GetWindowLongPtrW(HandleOf(*window), GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_TRUE(style & WS_CAPTION);
}

// The desktop's client edge: shadow over light at the top left, light
// below and right, two pixels deep at 96 dots per inch.
TEST_F(WindowTest, BoardHasASunkenEdgeAroundItsCells)
{
    window->Show();
    const HWND board = HandleOf(window->mat);
    RECT client;
    GetClientRect(board, &client);
    EXPECT_EQ(client.right, 263);  // the board, edge and all
    EXPECT_EQ(client.bottom, 535);

    const tests::Picture picture = tests::Grab(*window);
    const auto look = [](int color) { return 0xff000000u | ((GetSysColor(color) & 0xff) << 16) |
                                             (GetSysColor(color) & 0xff00) | ((GetSysColor(color) >> 16) & 0xff); };
    EXPECT_EQ(picture.At(58, 100), look(COLOR_BTNSHADOW));
    EXPECT_EQ(picture.At(59, 100), look(COLOR_3DDKSHADOW));
    EXPECT_EQ(picture.At(100, 17), look(COLOR_BTNSHADOW));
    EXPECT_EQ(picture.At(58 + 262, 100), look(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(picture.At(58 + 261, 100), look(COLOR_3DLIGHT));
    EXPECT_EQ(picture.At(100, 17 + 534), look(COLOR_BTNHIGHLIGHT));
}

// The desktop's colours changed during play (a dark scheme chosen, say):
// the window's face, its labels' text and the board's edge take the new
// ones; the board's cells keep their silver.
TEST_F(WindowTest, FollowsTheDesktopsColoursWhenTheyChange)
{
    window->Show();
    const int elements[] = {COLOR_BTNFACE, COLOR_WINDOWTEXT, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW,
                            COLOR_3DLIGHT};
    const COLORREF dark[] = {RGB(0x30, 0x30, 0x30), RGB(0xf0, 0xe0, 0xd0), RGB(0x10, 0x20, 0x30),
                             RGB(0x50, 0x60, 0x70), RGB(0x08, 0x08, 0x08), RGB(0x40, 0x40, 0x48)};
    COLORREF before[std::size(elements)];
    for (std::size_t i = 0; i < std::size(elements); ++i)
        before[i] = GetSysColor(elements[i]);
    // The system tells every window of the change.
    SetSysColors(static_cast<int>(std::size(elements)), elements, dark);
    tests::RunFor(50);
    const tests::Picture picture = tests::Grab(*window);
    SetSysColors(static_cast<int>(std::size(elements)), elements, before);
    tests::RunFor(50);

    const auto pixel = [](COLORREF colour) { return platform::win32::FromColorRef(colour); };
    EXPECT_EQ(picture.At(58, 100), pixel(dark[2]));
    EXPECT_EQ(picture.At(59, 100), pixel(dark[4]));
    EXPECT_EQ(picture.At(100, 17), pixel(dark[2]));
    EXPECT_EQ(picture.At(58 + 262, 100), pixel(dark[3]));
    EXPECT_EQ(picture.At(58 + 261, 100), pixel(dark[5]));
    EXPECT_EQ(picture.At(100, 17 + 534), pixel(dark[3]));
    EXPECT_EQ(picture.At(2, 2), pixel(dark[0]));
    EXPECT_EQ(picture.At(370, 550), pixel(dark[0]));
    int text_pixels = 0;
    for (const platform::Component* label : {static_cast<const platform::Component*>(&window->Label2),
                                             static_cast<const platform::Component*>(&window->lbl_score)}) {
        RECT place;
        GetWindowRect(HandleOf(*label), &place);
        MapWindowPoints(nullptr, HandleOf(*window), reinterpret_cast<POINT*>(&place), 2);
        for (int y = place.top; y < place.bottom; ++y) {
            for (int x = place.left; x < place.right; ++x)
                text_pixels += picture.At(x, y) == pixel(dark[1]);
        }
    }
    EXPECT_GT(text_pixels, 20) << "the labels' text is not in the new text colour";
    EXPECT_EQ(picture.At(62, 21), 0xffc0c0c0u) << "the board keeps its silver";
}

TEST_F(WindowTest, BoardHasTheKeyboardFocusWhenTheWindowIsActiveAndAgainAfterItComesBack)
{
    window->Show();
    const HWND form = HandleOf(*window);
    const HWND board = HandleOf(window->mat);
    SetForegroundWindow(form);
    ASSERT_TRUE(tests::RunUntil([&] { return GetFocus() == board; })) << "no focus at the start";

    // Another window of the desktop's takes the front, then the game comes back.
    const HWND other = CreateWindowExW(0, L"STATIC", L"elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(other);
    ASSERT_TRUE(tests::RunUntil([&] { return GetActiveWindow() == other; }));
    EXPECT_NE(GetFocus(), board);
    SetForegroundWindow(form);
    EXPECT_TRUE(tests::RunUntil([&] { return GetFocus() == board; })) << "no focus after coming back";
    DestroyWindow(other);
}

// The screen's density changes while the game runs (the window is moved to
// another screen, or the setting changed): the window takes the size the
// system offers, or more where the board needs it, and the layout, board
// edge and cells and all, is drawn at the new density: every cell a whole
// square of one size, the board whole.
TEST_F(WindowTest, FollowsAChangeOfTheScreensDensity)
{
    struct DensityCase {
        UINT dpi;
        int cell;              // the side of a cell, in pixels
        platform::Rect board;  // the layout's 58, 17, 263 x 535, scaled, or more for whole cells
        POINT cells;           // where the cells begin, inside the board's edge
        SIZE client;           // the window's client area
    };
    const DensityCase cases[] = {
        {120, 10, {73, 21, 73 + 329, 21 + 669}, {73 + 3, 21 + 3}, {473, 700}},  // 125 %, the commonest on laptops
        {144, 12, {87, 26, 87 + 395, 26 + 803}, {87 + 3, 26 + 3}, {567, 840}},
        {192, 16, {116, 34, 116 + 526, 34 + 1070}, {116 + 4, 34 + 4}, {756, 1120}},
        // Cells of 8.83 pixels become 9, which the board's 587 hold.
        {106, 9, {64, 19, 64 + 290, 19 + 591}, {64 + 2, 19 + 2}, {417, 618}},
        // Cells of 9.58 pixels become 10: 650 for 65 rows, where the board's
        // client area, scaled, has 637; the board and the window grow by 13.
        {115, 10, {69, 20, 69 + 315, 20 + 654}, {69 + 2, 20 + 2}, {453, 684}},
    };
    // The game held still: every cell is the car's red or the board's silver.
    ShowAndWaitForFirstPaint();
    const HWND form = HandleOf(*window);
    for (const DensityCase& density : cases) {
        SCOPED_TRACE(density.dpi);
        // What the system offers: the window's frame about the scaled client area.
        RECT frame;
        RECT client;
        GetWindowRect(form, &frame);
        GetClientRect(form, &client);
        const RECT suggested{frame.left, frame.top,
                             frame.right - client.right + MulDiv(378, static_cast<int>(density.dpi), 96),
                             frame.bottom - client.bottom + MulDiv(560, static_cast<int>(density.dpi), 96)};
        SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(density.dpi, density.dpi), reinterpret_cast<LPARAM>(&suggested));
        tests::RunFor(50);

        const tests::Picture picture = tests::Grab(*window);
        EXPECT_EQ(picture.width, density.client.cx);
        EXPECT_EQ(picture.height, density.client.cy);
        EXPECT_EQ(tests::BoundsOf(window->mat), density.board);
        EXPECT_EQ(tests::BoundsOf(window->Label2).Left, MulDiv(8, static_cast<int>(density.dpi), 96));
        POINT origin{0, 0};
        MapWindowPoints(HandleOf(window->mat), form, &origin, 1);
        EXPECT_EQ(origin.x, density.board.Left);
        EXPECT_EQ(origin.y, density.board.Top);
        // The board's edge grows with the density too.
        origin = density.cells;

        for (int row = 0; row < 65; ++row) {
            for (int column = 0; column < 30; ++column) {
                const std::uint32_t expected = window->mat.Cells(column, row) == "C" ? 0xffff0000u : 0xffc0c0c0u;
                for (int y = 0; y < density.cell; ++y) {
                    for (int x = 0; x < density.cell; ++x) {
                        ASSERT_EQ(picture.At(origin.x + density.cell * column + x, origin.y + density.cell * row + y),
                                  expected)
                            << "cell (" << column << ", " << row << ") at pixel " << x << ", " << y;
                    }
                }
            }
        }
    }
}

// A window whose object fails on a message the system sends it.
class FailingWindow final : public SystemWindow {
public:
    FailingWindow() { Create(L"tela.tests.Failing", WS_OVERLAPPED, 0, L"", nullptr); }

protected:
    LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override
    {
        if (message == WM_USER)
            throw std::runtime_error("failed in the window procedure");
        return SystemWindow::HandleMessage(message, w, l);
    }
};

TEST(WindowProcedure, AnErrorRaisedThereIsShownInTheErrorBoxAndGoesNoFurther)
{
    std::vector<std::string> shown;
    const auto real_box = tests::application->SetMessageBoxHandler(
        [&](std::string_view text, std::string_view, unsigned) {
            shown.emplace_back(text);
            return platform::IDOK;
        });
    {
        FailingWindow window;
        EXPECT_EQ(SendMessageW(window.Handle(), WM_USER, 0, 0), 0);
        EXPECT_TRUE(tests::RunUntil([&] { return !shown.empty(); }));
    }
    tests::application->SetMessageBoxHandler(real_box);
    EXPECT_EQ(shown, std::vector<std::string>{"failed in the window procedure"});
}

// Windows counts a program's GDI objects and refuses to delete one still
// selected into a device context; Wine does neither, so the layer keeps its
// own account.
TEST_F(WindowTest, KeepsAsManyGdiObjectsOverTicksAndDensityChangesAndDeletesNoneStillSelected)
{
    window->Timer.SetOnTimer(nullptr);
    window->timer_score.SetOnTimer(nullptr);
    window->Show();
    tests::RunFor(50);
    const long live = platform::win32::GdiObjects().live;

    const HWND form = HandleOf(*window);
    for (const UINT dpi : {144u, 120u, 96u}) {
        // Cells written and repainted, as ticks and steering do (the
        // game's own tick would bring its random cars, and a hit its box).
        for (int step = 0; step < 20; ++step) {
            window->mat.Cells(step, 10 + step) = game::kObstacle;
            tests::Type(window->mat, step % 2 == 0 ? u"d" : u"a");
            window->mat.Cells(step, 10 + step) = game::kEmpty;
            tests::RunFor(2);
        }
        RECT frame;
        GetWindowRect(form, &frame);
        SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&frame));
        tests::RunFor(50);
        EXPECT_EQ(platform::win32::GdiObjects().live, live) << "at " << dpi << " dots per inch";
    }
    EXPECT_EQ(platform::win32::GdiObjects().deleted_while_selected, 0);
}

// The system runs loops of its own, which know nothing of the layer's: while
// the player moves or sizes the window, opens its menu, or while a box of the
// system's is open. Ticks keep coming in them.
TEST(SystemsOwnLoops, TicksKeepComingWhileABoxOfTheSystemsIsOpen)
{
    using Clock = std::chrono::steady_clock;
    platform::Form window{*tests::application, "window"};
    platform::IntervalTimer timer{window, "timer"};
    timer.SetInterval(10);
    std::vector<Clock::time_point> ticks;
    timer.SetOnTimer([&](platform::Component*) { ticks.push_back(Clock::now()); });

    // The box is closed from a timer of the desktop's half a second later.
    SetTimer(nullptr, 0, 500, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        PostMessageW(FindWindowW(L"#32770", L"the system's own loop"), WM_CLOSE, 0, 0);
    });
    const Clock::time_point opened = Clock::now();
    tests::application->MessageBox("Ticks go on behind this box.", "the system's own loop", platform::MB_OK);
    const Clock::time_point closed = Clock::now();
    timer.SetOnTimer(nullptr);

    const auto in_the_box =
        std::count_if(ticks.begin(), ticks.end(), [&](Clock::time_point tick) { return tick > opened && tick < closed; });
    // Some 50 at 10 ms; a busy machine delivers fewer, never none.
    EXPECT_GE(in_the_box, 10) << "over " << std::chrono::duration_cast<std::chrono::milliseconds>(closed - opened).count()
                              << " ms";
}

// While the player moves or sizes the window, or has its menu open, the
// system runs a loop of its own, which knows nothing of the layer's timers
// (the messages that begin and end it are sent here as the system sends
// them): ticks keep coming in it, and an interval changed there counts from
// the change.
TEST(SystemsOwnLoops, TicksKeepComingWhileTheWindowIsMovedOrItsMenuIsOpen)
{
    using Clock = std::chrono::steady_clock;
    platform::Form window{*tests::application, "window"};
    platform::IntervalTimer timer{window, "timer"};
    window.Show();
    const HWND form = HandleOf(window);
    struct Loop {
        const char* what;
        UINT begins;
        UINT ends;
    };
    const Loop loops[] = {{"moved or sized", WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE},
                          {"its menu open", WM_ENTERMENULOOP, WM_EXITMENULOOP}};
    for (const Loop& loop : loops) {
        SCOPED_TRACE(loop.what);
        int ticks = 0;
        timer.SetInterval(10);
        timer.SetOnTimer([&](platform::Component*) { ++ticks; });
        SendMessageW(form, loop.begins, 0, 0);
        tests::RunModalLoopFor(300);
        // Some 30; a busy machine delivers fewer, never none.
        EXPECT_GE(ticks, 3);

        // On a tick, the interval goes from 10 to 300 ms: the next tick comes
        // a whole new period later, none of the old period's after it.
        Clock::time_point changed{};
        std::vector<Clock::duration> after_change;
        timer.SetOnTimer([&](platform::Component*) {
            if (changed == Clock::time_point{}) {
                timer.SetInterval(300);
                changed = Clock::now();
            } else {
                after_change.push_back(Clock::now() - changed);
            }
        });
        tests::RunModalLoopFor(400);
        SendMessageW(form, loop.ends, 0, 0);
        ASSERT_FALSE(after_change.empty());
        EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(after_change.front()).count(), 299);
        timer.SetOnTimer(nullptr);
    }
}

} // namespace
