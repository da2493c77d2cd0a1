#pragma once

// Every call between the program and its page, both ways, in one place:
// what the layer asks of the page (defined in page.cpp, in the page's own
// language, on `telaPage` of web/page.js), and what the page calls in the
// program (defined in page.cpp too). Included only by the web layer's
// sources.

#include <emscripten/em_macros.h>

#include <cstdint>

#include "platform/component.h"

extern "C" {

// ---- The program asks the page ----

// Elements of the page, each known by a number the page gives it, and named
// after the component they show.
int tela_page_form();  // hidden until shown
void tela_page_set_name(int element, const char* name);
void tela_page_show_form(int form);
void tela_page_set_title(const char* title);
// In the page's pixels.
void tela_page_set_size(int element, double width, double height);
void tela_page_set_place(int element, double left, double top);
// The form's face, "rgb(…)".
void tela_page_set_colour(int element, const char* css);
void tela_page_set_font(int element, const char* family, int pixels, int bold);
void tela_page_forget(int element);

int tela_page_label(int form);
void tela_page_set_text(int element, const char* text);

// The board: one canvas of the screen's own pixels, edge and all.
int tela_page_grid(int form, int grid_number);
void tela_page_focus(int grid);
// The screen's pixels to one of the page's in the game's area.
double tela_page_density();
// The canvas's size in the screen's pixels, at `density` of them to a pixel
// of the page's.
void tela_page_size_canvas(int grid, int width, int height, double density);
// Puts parts of a picture of the canvas (`width` × `height` pixels, the
// bytes R, G, B, A each) on it: `count` parts, each four numbers (left,
// top, width, height) of `parts`.
void tela_page_put_parts(int grid, const std::uint32_t* picture, int width, int height, const int* parts, int count);
// Fills rectangles of the canvas in one colour, 0xffRRGGBB: `count` of
// them, each four numbers of `rects` (left, top, right, bottom).
void tela_page_fill_parts(int grid, std::uint32_t colour, const platform::Rect* rects, int count);
// Calls tela_web_frame before the browser's next frame.
void tela_page_ask_for_frame();
// Draws `text` into `rgba` (width × height, the bytes R, G, B, A), its top
// left at (x, y), in the face, size and weight given, in `pen`.
void tela_page_draw_text(const char* text, std::uint8_t* rgba, int width, int height, int x, int y,
                         const char* family, double pixels, int bold, const char* pen);
// 0xRRGGBB of a colour as the page shows it now.
int tela_page_rgb(const char* css);

// Whether the page is hidden now (another tab in front, the browser
// minimised); the page tells the program of each change after.
int tela_page_hidden();

// The box, until the player dismisses it. The calls that wait for the page
// unwind the program's stack meanwhile, and wind it back (Asyncify): they are
// imported under their waiting names.
void tela_page_message_box(const char* text, const char* caption, int error_sign)
    EM_IMPORT(__asyncjs__tela_page_message_box);

// The loop: wait for the page until `deadline_ms` on its clock, or until it
// hands over an event; hand the running loop's turns to the page until it
// ends; the next turn's deadline; the loop's end.
void tela_page_wait(double deadline_ms) EM_IMPORT(__asyncjs__tela_page_wait);
void tela_page_drive() EM_IMPORT(__asyncjs__tela_page_drive);
void tela_page_next_turn(double deadline_ms);
void tela_page_last_turn();

// The program's loop has ended: the page says the game is over.
void tela_page_ended();

// ---- The page calls the program ----

// A turn of the loop the page drives.
void tela_web_turn();
// A character typed on the board `grid`, one UTF-16 unit at a time; keys
// held with Ctrl, Alt or Meta are the browser's and never come.
void tela_web_typed(int grid, int unit);
// The browser's next frame has come: what changed goes on the boards.
// Returns whether the loop now has something to do.
int tela_web_frame();
// The screen's density has changed (the browser's zoom, another screen, the
// game fitted to a smaller window).
void tela_web_density_changed();
// The system's colours have changed (light to dark).
void tela_web_theme_changed();
// The page is hidden, or shown again.
void tela_web_visible(int visible);
}
