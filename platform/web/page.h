#pragma once

// What the layer asks of the page it runs in (page.cpp, in JavaScript): its
// elements by number, the board's canvas, the box, the clock and the wait
// for the next event. Included only by the web layer's sources.

#include <cstdint>

extern "C" {

// Elements of the page, each known by a number the page gives it, and named
// after the component they show.
int tela_page_form();  // hidden until shown
void tela_page_set_name(int element, const char* name);
void tela_page_show_form(int form);
void tela_page_set_title(const char* title);
// In the page's pixels.
void tela_page_set_size(int element, double width, double height);
void tela_page_set_place(int element, double left, double top);
// A colour as CSS names it ("rgb(…)" or one of the system's colours).
void tela_page_set_colour(int element, const char* css);
void tela_page_set_font(int element, const char* family, int pixels, int bold);
void tela_page_forget(int element);

int tela_page_label(int form);
void tela_page_set_text(int element, const char* text);

// The board: one canvas of the screen's own pixels, its sunken edge painted
// on it around the client area.
int tela_page_grid(int form, int grid_number);
double tela_page_density();
// The canvas's size in the screen's pixels, at `density` of them to a pixel
// of the page's.
void tela_page_size_canvas(int grid, int width, int height, double density);
// The client area in one colour, inside the sunken edge, `edge` pixels deep.
void tela_page_fill_canvas(int grid, const char* css, int edge);
// Puts parts of a picture of the client area (`width` × `height` pixels, the
// bytes R, G, B, A each) on the canvas, inside its edge: `count` parts, each
// four numbers (left, top, width, height) of `parts`.
void tela_page_put_parts(int grid, const std::uint32_t* picture, int width, int height, int edge, const int* parts,
                         int count);
// Fills rectangles of the client area on the canvas, inside its edge:
// `count` of them, each five numbers of `fills` (left, top, width, height,
// and the colour, 0xffRRGGBB).
void tela_page_fill_parts(int grid, int edge, const int* fills, int count);
// Calls tela_web_frame before the browser's next frame.
void tela_page_ask_for_frame();
// A cell holding `text` drawn on its background, into `pixels`
// (width × height RGBA), in the grid's font.
void tela_page_text_cell(int grid, const char* text, std::uint8_t* rgba, int width, int height, const char* background,
                         const char* pen);
// 0xRRGGBB of a colour as the page shows it now.
int tela_page_rgb(const char* css);

// Whether the page is hidden now (another tab in front, the browser
// minimised); the page tells the program of each change after.
int tela_page_hidden();

// The program's loop has ended: the page says the game is over.
void tela_page_ended();
}
