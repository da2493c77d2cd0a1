#pragma once

// What the tests do through the toolkit beneath the layer, the way a player
// or the desktop would: type on the real grid, look at the real message box,
// read a window's pixels. Each toolkit has its own implementation; the tests
// that use them are the same on every system.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/form.h"
#include "platform/string_grid.h"

namespace tests {

// Makes the toolkit ready for tests, before the application starts.
void PrepareToolkit();

// Keys that type nothing or a control character.
enum class Key { Left, Right, Up, Down, Tab, Escape, Return, Backspace, F1, Shift };

// Typed on the grid's control from the keyboard, as a player types; handled
// by the time these return.
void Type(platform::StringGrid& grid, std::u16string_view characters);
// A character typed on the grid that waits in the event queue until the
// loop gets to it, as one typed while the program is busy.
void PostTyped(platform::StringGrid& grid, char16_t character);
// One key that types `character`: a character beyond the first 65536 comes
// as two UTF-16 units from the one key.
void TypeOneKey(platform::StringGrid& grid, std::u16string_view character);
void Press(platform::StringGrid& grid, Key key);
// A letter typed with Alt held down (and Shift, when asked).
void TypeWithAlt(platform::StringGrid& grid, char16_t letter, bool shift = false);

// An event loop of its own for `ms` milliseconds, as a modal box runs one.
void RunModalLoopFor(int ms);

// Gives the system the thread for a moment, as a program waiting for its
// next event does, so that what the system does meanwhile gets done.
void GiveWay();

// Where a control lies in its window's client area.
platform::Rect BoundsOf(const platform::Component& control);
// Whether the form is on the screen now.
bool OnScreen(const platform::Form& form);
// Whether the player can close a form, and closes it as the player does,
// with its close button. (The game's area in a page has no close button.)
bool FormsHaveACloseButton();
void CloseByUser(platform::Form& form);

// A window's client area as the screen shows it, 0xffRRGGBB a pixel.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
Picture Grab(platform::Form& form);

// What the layer's message box shows.
struct BoxSeen {
    std::string text;
    std::string title;
    std::vector<std::string> buttons;
    bool any_picture = true;  // a sign beside the text, or an icon on a button
    bool modal = false;       // the window it belongs to takes no input meanwhile
    bool owned_by_main_window = false;
};

// How the player dismisses the box.
enum class Dismissal { Ok, Return, Space, Escape, CloseButton };

// Once a message box is open: calls `look` with what it shows, from inside
// the box's own event loop, then dismisses it as `how` says.
void WhenBoxOpens(std::function<void(const BoxSeen&)> look, Dismissal how = Dismissal::Ok);

// Whether a message box of the layer is open now.
bool BoxOpen();

} // namespace tests
