// The tests' hands and eyes in the browser: keys given to the page's
// elements as the browser gives a player's, the window's pixels from a
// screenshot of the page, the page's box looked at and dismissed with the
// browser's own keyboard. What only the browser's driver can do (a real
// screenshot, a real key) is asked of it by tests/web/layer.test.js, through
// the functions it puts in the page; the program waits for the answer
// without holding the browser up.

#include "tests/toolkit.h"

#include <emscripten.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <chrono>
#include <string>
#include <utility>

#include "tests/support.h"

// clang-format off
EM_JS(void, tela_tests_key, (const char* name, const char* key, int alt, int shift), {
    const canvas = telaTests.element(UTF8ToString(name)).querySelector('canvas');
    for (const type of ['keydown', 'keyup'])
        canvas.dispatchEvent(new KeyboardEvent(type, { key: UTF8ToString(key), altKey: !!alt, shiftKey: !!shift,
                                                       bubbles: true, cancelable: true }));
});

EM_ASYNC_JS(void, tela_tests_give_way, (), { await new Promise(resolve => setTimeout(resolve, 1)); });

EM_JS(void, tela_tests_bounds, (const char* name, int* bounds), {
    const element = telaTests.element(UTF8ToString(name));
    const outer = element.parentElement.getBoundingClientRect();
    const inner = element.getBoundingClientRect();
    HEAP32.set([inner.left - outer.left, inner.top - outer.top, inner.right - outer.left, inner.bottom - outer.top]
                   .map(Math.round), bounds >> 2);
});

EM_JS(int, tela_tests_on_screen, (const char* name), {
    const element = telaTests.element(UTF8ToString(name));
    return element !== null && element.isConnected && !element.hidden && element.getClientRects().length > 0;
});

// The form's area on the screen, from a screenshot of the page: its width;
// the pixels wait in the page until taken.
EM_ASYNC_JS(int, tela_tests_grab, (const char* name), {
    const area = telaTests.element(UTF8ToString(name)).getBoundingClientRect();
    const png = await telaDriverScreenshot(area.left + scrollX, area.top + scrollY, area.width, area.height);
    const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,' + png)).blob());
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    telaTests.picture = context.getImageData(0, 0, bitmap.width, bitmap.height);
    return bitmap.width;
});

EM_JS(int, tela_tests_picture_height, (), { return telaTests.picture.height; });

// As 0xffRRGGBB a pixel.
EM_JS(void, tela_tests_take_picture, (uint32_t* pixels), {
    const data = telaTests.picture.data;
    const out = HEAPU32.subarray(pixels >> 2, (pixels >> 2) + data.length / 4);
    for (let i = 0; i < out.length; ++i)
        out[i] = (0xff000000 | data[4 * i] << 16 | data[4 * i + 1] << 8 | data[4 * i + 2]) >>> 0;
    telaTests.picture = null;
});

// The next box the page opens is looked at, from the page's side once it
// is open, then dismissed as the test asks.
EM_JS(void, tela_tests_watch_for_box, (), {
    if (!telaTests.boxWatched) {
        telaTests.boxWatched = true;
        const open = telaPage.messageBox.bind(telaPage);
        telaPage.messageBox = (...box) => {
            const closed = open(...box);
            if (telaTests.watching) {
                telaTests.watching = false;
                setTimeout(() => telaTests.dismiss(Module._tela_tests_box_opened()), 0);
            }
            return closed;
        };
    }
    telaTests.watching = true;
});

EM_JS(void, tela_tests_box_text, (int part, char* text, int size), {
    const box = document.getElementById('box');
    const parts = [
        () => document.getElementById('box-text').textContent,
        () => document.getElementById('box-caption').textContent,
        () => [...box.querySelectorAll('button')].map(button => button.textContent).join('\n'),
    ];
    stringToUTF8(parts[part](), text, size);
});

EM_JS(int, tela_tests_box_has_picture, (), {
    const content = getComputedStyle(document.getElementById('box-text'), '::before').content;
    return content !== 'none' && content !== 'normal';
});

EM_JS(int, tela_tests_box_modal, (), { return document.getElementById('box').matches(':modal'); });

EM_JS(int, tela_tests_box_over_main_window, (), {
    return document.getElementById('box').open && document.querySelector('.form:not([hidden])') !== null;
});

EM_JS(int, tela_tests_box_open, (), { return document.getElementById('box').open; });

EM_JS(void, tela_tests_ended, (int passed), { telaTestsEnded(passed ? 0 : 1); });
// clang-format on

namespace tests {

namespace {

std::string Utf8(std::u16string_view text)
{
    std::string utf8;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < text.size())
            c = 0x10000 + ((c - 0xd800) << 10) + (text[++i] - 0xdc00);
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xc0 | c >> 6);
            utf8 += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xe0 | c >> 12);
            utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3f));
            utf8 += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            utf8 += static_cast<char>(0xf0 | c >> 18);
            utf8 += static_cast<char>(0x80 | (c >> 12 & 0x3f));
            utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3f));
            utf8 += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return utf8;
}

// One key, given to the grid as the browser gives a key to the element with
// the focus: its `key` is what it types, or its name.
void GiveKey(const platform::StringGrid& grid, const std::string& key, bool alt = false, bool shift = false)
{
    tela_tests_key(grid.Name().c_str(), key.c_str(), alt, shift);
}

std::string BoxText(int part)
{
    char text[512];
    tela_tests_box_text(part, text, sizeof text);
    return text;
}

// Tells the driver the tests are over, and whether they all passed: the
// program's own end is not heard by the page.
class EndReporter : public ::testing::EmptyTestEventListener {
    void OnTestProgramEnd(const ::testing::UnitTest& tests) override { tela_tests_ended(tests.Passed()); }
};

struct BoxWatch {
    std::function<void(const BoxSeen&)> look;
    Dismissal how = Dismissal::Ok;
};
BoxWatch watch;

} // namespace

void PrepareToolkit() { ::testing::UnitTest::GetInstance()->listeners().Append(new EndReporter); }

void Type(platform::StringGrid& grid, std::u16string_view characters)
{
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const bool pair = characters[i] >= 0xd800 && characters[i] < 0xdc00 && i + 1 < characters.size();
        GiveKey(grid, Utf8(characters.substr(i, pair ? 2 : 1)));
        i += pair;
    }
    application->ProcessMessages();
}

void PostTyped(platform::StringGrid& grid, char16_t character) { GiveKey(grid, Utf8({&character, 1})); }

void TypeOneKey(platform::StringGrid& grid, std::u16string_view character)
{
    GiveKey(grid, Utf8(character));
    application->ProcessMessages();
}

void Press(platform::StringGrid& grid, Key key)
{
    static const std::map<Key, const char*> names = {
        {Key::Left, "ArrowLeft"}, {Key::Right, "ArrowRight"}, {Key::Up, "ArrowUp"},         {Key::Down, "ArrowDown"},
        {Key::Tab, "Tab"},        {Key::Escape, "Escape"},    {Key::Return, "Enter"},       {Key::Backspace, "Backspace"},
        {Key::F1, "F1"},          {Key::Shift, "Shift"}};
    GiveKey(grid, names.at(key));
    application->ProcessMessages();
}

void TypeWithAlt(platform::StringGrid& grid, char16_t letter, bool shift)
{
    const char16_t typed = shift && letter >= u'a' && letter <= u'z' ? letter - u'a' + u'A' : letter;
    GiveKey(grid, Utf8({&typed, 1}), true, shift);
    application->ProcessMessages();
}

// A page runs no loop of its own under a box; this is the layer's loop run
// from inside a handler, as a desktop's box runs one.
void RunModalLoopFor(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        application->ProcessMessages();
        GiveWay();
    }
}

void GiveWay() { tela_tests_give_way(); }

platform::Rect BoundsOf(const platform::Component& control)
{
    int bounds[4] = {};
    tela_tests_bounds(control.Name().c_str(), bounds);
    return {bounds[0], bounds[1], bounds[2], bounds[3]};
}

bool OnScreen(const platform::Form& form) { return tela_tests_on_screen(form.Name().c_str()) != 0; }

bool FormsHaveACloseButton() { return false; }

void CloseByUser(platform::Form&) { ADD_FAILURE() << "the game's area in a page has no close button"; }

Picture Grab(platform::Form& form)
{
    Picture picture;
    picture.width = tela_tests_grab(form.Name().c_str());
    picture.height = tela_tests_picture_height();
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
    tela_tests_take_picture(picture.pixels.data());
    return picture;
}

void WhenBoxOpens(std::function<void(const BoxSeen&)> look, Dismissal how)
{
    watch = {std::move(look), how};
    tela_tests_watch_for_box();
}

bool BoxOpen() { return tela_tests_box_open() != 0; }

} // namespace tests

// Called by the page once the watched box is open: what the test looks for,
// then how the box is to be dismissed.
extern "C" EMSCRIPTEN_KEEPALIVE int tela_tests_box_opened()
{
    using namespace tests;
    BoxSeen seen;
    seen.text = BoxText(0);
    seen.title = BoxText(1);
    const std::string buttons = BoxText(2);
    for (std::size_t start = 0; !buttons.empty() && start <= buttons.size();) {
        const std::size_t end = std::min(buttons.find('\n', start), buttons.size());
        seen.buttons.push_back(buttons.substr(start, end - start));
        start = end + 1;
    }
    seen.any_picture = tela_tests_box_has_picture() != 0;
    seen.modal = tela_tests_box_modal() != 0;
    seen.owned_by_main_window = tela_tests_box_over_main_window() != 0;
    BoxWatch looking = std::exchange(watch, {});
    if (looking.look)
        looking.look(seen);
    return static_cast<int>(looking.how);
}
