// The Win32 implementation of the game's window: its frame and buttons, the
// board's edge, where the keyboard focus goes, and a change of the screen's
// density while it runs.

#include <gtest/gtest.h>

#include "platform/win32/win32_support.h"

#include "tests/toolkit.h"
#include "tests/window_fixture.h"

namespace {

using tests::WindowTest;
using platform::win32::Window;

HWND HandleOf(const platform::Component& component)
{
    HWND found = nullptr;
    const auto search = [&](HWND window) {
        if (GetPropW(window, Window::kComponentProperty) == &component)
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
    EXPECT_EQ(client.right, 259);
    EXPECT_EQ(client.bottom, 531);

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
// system offers, and the layout, cells and all, is drawn at the new density.
TEST_F(WindowTest, FollowsAChangeOfTheScreensDensity)
{
    window->Show();
    const HWND form = HandleOf(*window);
    // What the system offers: the window's frame about twice the client area.
    RECT frame;
    RECT client;
    GetWindowRect(form, &frame);
    GetClientRect(form, &client);
    const RECT suggested{frame.left, frame.top, frame.right + 378, frame.bottom + 560};
    SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    tests::RunFor(50);

    const tests::Picture picture = tests::Grab(*window);
    EXPECT_EQ(picture.width, 2 * 378);
    EXPECT_EQ(picture.height, 2 * 560);
    EXPECT_EQ(tests::BoundsOf(window->mat), (platform::Rect{2 * 58, 2 * 17, 2 * (58 + 263), 2 * (17 + 535)}));
    EXPECT_EQ(tests::BoundsOf(window->Label2).Left, 2 * 8);

    // The cells, 16 pixels a side now, from the corner of the board's client area.
    POINT origin{0, 0};
    MapWindowPoints(HandleOf(window->mat), form, &origin, 1);
    EXPECT_EQ(origin.x, 2 * (58 + 2)) << "the board's edge is twice as deep too";
    EXPECT_EQ(origin.y, 2 * (17 + 2));
    for (int row = 59; row < 65; ++row) {
        for (int column = 12; column < 19; ++column) {
            const std::uint32_t expected = window->mat.Cells(column, row) == "C" ? 0xffff0000u : 0xffc0c0c0u;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    ASSERT_EQ(picture.At(origin.x + 16 * column + x, origin.y + 16 * row + y), expected)
                        << "cell (" << column << ", " << row << ") at pixel " << x << ", " << y;
                }
            }
        }
    }
}

} // namespace
