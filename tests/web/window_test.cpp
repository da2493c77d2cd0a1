// The browser implementation of the game's window: the board drawn in the
// screen's own pixels at any density, and where the keyboard goes.

#include <emscripten.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "game/board.h"
#include "tests/window_fixture.h"

// clang-format off
// What the browser's driver does to the page: the screen's density set as a
// zoom or another screen sets it; a click and a key as a player's.
EM_ASYNC_JS(void, tela_tests_set_density, (double density), { await telaDriverDensity(density); });
EM_ASYNC_JS(void, tela_tests_click, (int x, int y), { await telaDriverClick(x, y); });
EM_ASYNC_JS(void, tela_tests_press, (const char* key), { await telaDriverPress(UTF8ToString(key)); });

// The game area's top left corner on the page.
EM_JS(int, tela_tests_form_left, (), { return Math.round(telaTests.element('tela').getBoundingClientRect().left); });
EM_JS(int, tela_tests_form_top, (), { return Math.round(telaTests.element('tela').getBoundingClientRect().top); });

EM_JS(double, tela_tests_density, (), { return devicePixelRatio; });

// The board's canvas holds its edge, of 2 pixels of the layout's, around
// its client area; these look inside the edge.
EM_JS(int, tela_tests_canvas_width, (), {
    return telaTests.element('mat').querySelector('canvas').width - 2 * Math.max(1, Math.round(2 * devicePixelRatio));
});
EM_JS(int, tela_tests_canvas_height, (), {
    return telaTests.element('mat').querySelector('canvas').height - 2 * Math.max(1, Math.round(2 * devicePixelRatio));
});

// 0xRRGGBB of one of the client area's pixels.
EM_JS(int, tela_tests_canvas_pixel, (int x, int y), {
    const edge = Math.max(1, Math.round(2 * devicePixelRatio));
    const [r, g, b] = telaTests.element('mat').querySelector('canvas').getContext('2d')
                          .getImageData(x + edge, y + edge, 1, 1).data;
    return r << 16 | g << 8 | b;
});

EM_JS(int, tela_tests_board_inside_window, (), {
    const canvas = telaTests.element('mat').querySelector('canvas').getBoundingClientRect();
    const form = telaTests.element('tela').getBoundingClientRect();
    return canvas.left >= form.left && canvas.top >= form.top && canvas.right <= form.right &&
           canvas.bottom <= form.bottom;
});

// From now on the board's canvas keeps count of its fills, and of each of
// its pixels they cover.
EM_JS(void, tela_tests_watch_fills, (), {
    const canvas = telaTests.element('mat').querySelector('canvas');
    const context = canvas.getContext('2d');
    const fills = { calls: 0, twice: 0, width: canvas.width, covered: new Uint8Array(canvas.width * canvas.height) };
    telaTests.fills = fills;
    const fillRect = context.fillRect;
    context.fillRect = function(x, y, width, height) {
        ++fills.calls;
        for (let row = y; row < y + height; ++row) {
            for (let column = x; column < x + width; ++column)
                fills.twice += fills.covered[row * fills.width + column]++ > 0;
        }
        return fillRect.call(this, x, y, width, height);
    };
});
EM_JS(int, tela_tests_fills, (), { return telaTests.fills.calls; });
EM_JS(int, tela_tests_pixels_filled_twice, (), { return telaTests.fills.twice; });
// How many of the client area's pixels in this rectangle a fill covered.
EM_JS(int, tela_tests_pixels_filled, (int left, int top, int width, int height), {
    const edge = Math.max(1, Math.round(2 * devicePixelRatio));
    const fills = telaTests.fills;
    let count = 0;
    for (let y = top + edge; y < top + edge + height; ++y) {
        for (let x = left + edge; x < left + edge + width; ++x)
            count += fills.covered[y * fills.width + x] > 0;
    }
    return count;
});

EM_JS(int, tela_tests_board_has_focus, (), {
    return document.activeElement === telaTests.element('mat').querySelector('canvas');
});
// clang-format on

namespace {

using tests::WindowTest;

constexpr int kRed = 0xff0000;

// At any density a cell is a whole number of the screen's pixels, never a
// blend of two cells' colours: the car's top cell is red exactly to its
// edges, and its neighbours are not; and the canvas, of the screen's own
// pixels (or one more, as the browser gives it), holds every row whole.
TEST_F(WindowTest, BoardIsDrawnInTheScreensOwnPixelsAtEachDensity)
{
    ShowAndWaitForFirstPaint();
    for (const double zoom : {1.25, 1.5, 2.0, 3.0, 0.5, 0.67, 0.8, 0.9, 1.1, 1.2, 1.333, 1.75, 2.625, 1.0}) {
        SCOPED_TRACE(zoom);
        tela_tests_set_density(zoom);
        // As the page has it, which may be the zoom less a rounding error.
        const double density = tela_tests_density();
        const int cell = static_cast<int>(std::lround(8 * density));
        // The board's client area: its 263 x 535 less its edge of 2 each side, in
        // whole pixels, or more where the cells need it.
        const long edge = std::max(1L, std::lround(2 * density));
        const long width = std::max(std::lround(263 * density) - 2 * edge, 30L * cell);
        const long height = std::max(std::lround(535 * density) - 2 * edge, 65L * cell);
        ASSERT_TRUE(tests::RunUntil([&] {
            return tela_tests_canvas_width() >= width && tela_tests_canvas_pixel(15 * cell, 61 * cell) == kRed;
        })) << "canvas " << tela_tests_canvas_width() << " x " << tela_tests_canvas_height();
        EXPECT_LE(tela_tests_canvas_width(), width + 1);
        EXPECT_GE(tela_tests_canvas_height(), height);
        EXPECT_LE(tela_tests_canvas_height(), height + 1);
        EXPECT_TRUE(tela_tests_board_inside_window()) << "the board is cut by the window's edge";
        // The wheels in the bottom row, to the canvas's last row of cells.
        EXPECT_EQ(tela_tests_canvas_pixel(14 * cell, 65 * cell - 1), kRed);
        EXPECT_EQ(tela_tests_canvas_pixel(17 * cell - 1, 65 * cell - 1), kRed);

        const int left = 15 * cell;
        const int top = 61 * cell;
        EXPECT_EQ(tela_tests_canvas_pixel(left + cell - 1, top + cell - 1), kRed);
        EXPECT_NE(tela_tests_canvas_pixel(left - 1, top), kRed);
        EXPECT_NE(tela_tests_canvas_pixel(left + cell, top), kRed);
        EXPECT_NE(tela_tests_canvas_pixel(left, top - 1), kRed);
        // The row below: the car's three cells across, then none.
        EXPECT_EQ(tela_tests_canvas_pixel(left - cell, top + cell), kRed);
        EXPECT_NE(tela_tests_canvas_pixel(left - cell - 1, top + cell), kRed);
        EXPECT_NE(tela_tests_canvas_pixel(left + 2 * cell, top + cell), kRed);
    }
}

// However often the cells change between two of the browser's frames, the
// next frame puts each cell written since the last on the canvas once, and
// no other.
TEST_F(WindowTest, EachFramePutsEveryCellWrittenSinceTheLastOnceAndNoOther)
{
    ShowAndWaitForFirstPaint();
    tela_tests_watch_fills();
    // A car comes, then falls a row, each repainted before the page has a
    // frame: the program does not give way between them.
    game::write_car(window->mat, 10, 1, game::kObstacle);
    tests::application->ProcessMessages();
    game::write_car(window->mat, 10, 1, game::kEmpty);
    game::write_car(window->mat, 10, 2, game::kObstacle);
    tests::application->ProcessMessages();
    ASSERT_TRUE(tests::RunUntil([] { return tela_tests_fills() > 0; }));

    EXPECT_EQ(tela_tests_pixels_filled_twice(), 0);
    const std::vector<std::string> written = {
        // the columns 8 to 12, rows 0 to 6: either car's cells
        ".....",
        "..#..",
        ".###.",
        ".###.",
        ".###.",
        ".#.#.",
        ".....",
    };
    const int cell = static_cast<int>(std::lround(8 * tela_tests_density()));
    for (int row = 0; row < static_cast<int>(written.size()); ++row) {
        for (int column = 8; column <= 12; ++column) {
            const bool was_written = written[row][column - 8] == '#';
            EXPECT_EQ(tela_tests_pixels_filled(column * cell, row * cell, cell, cell), was_written ? cell * cell : 0)
                << "cell (" << column << ", " << row << ")";
        }
    }
    EXPECT_EQ(tela_tests_pixels_filled(0, 0, 30 * cell, 65 * cell), 12 * cell * cell);
    EXPECT_EQ(tela_tests_canvas_pixel(10 * cell, 2 * cell), 0x000000);
    EXPECT_EQ(tela_tests_canvas_pixel(10 * cell, cell), 0xc0c0c0);
}

// The board has the keyboard when the game shows and keeps it through clicks
// on the game's area; the player's keys, from the browser's own keyboard,
// reach it wherever on the page the focus is: the page has nothing else
// that takes keys.
TEST_F(WindowTest, KeysReachTheBoardWhereverThePageHasTheFocus)
{
    ShowAndWaitForFirstPaint();
    std::u16string typed;
    window->mat.OnKeyPress = [&](platform::Component*, char16_t& key) { typed += key; };
    EXPECT_TRUE(tela_tests_board_has_focus());

    const int left = tela_tests_form_left();
    const int top = tela_tests_form_top();
    tela_tests_click(left + 20, top + 30);  // on the score's title
    tela_tests_click(left + 340, top + 300);  // beside the board
    tela_tests_press("d");
    ASSERT_TRUE(tests::RunUntil([&] { return typed == u"d"; }));
    EXPECT_TRUE(tela_tests_board_has_focus());

    tela_tests_click(left + 200, top + 575);  // on the page, below the game
    tela_tests_press("a");
    ASSERT_TRUE(tests::RunUntil([&] { return typed == u"da"; })) << "a key typed after a click beside the game";
    tela_tests_press("Tab");
    tela_tests_press("Tab");
    tela_tests_press("D");
    ASSERT_TRUE(tests::RunUntil([&] { return typed == u"daD"; })) << "a key typed after the focus went on";

    tela_tests_click(left + 10, top + 300);
    tela_tests_press("A");
    ASSERT_TRUE(tests::RunUntil([&] { return typed == u"daDA"; }));
    EXPECT_TRUE(tela_tests_board_has_focus());
}

} // namespace
