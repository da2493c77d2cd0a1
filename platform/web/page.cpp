// Both sides of the calls between the program and its page (listed in
// page.h): the page's, in its own language, on `telaPage` (web/page.js),
// which keeps the elements by number; and the program's, which hand what
// the page reports to the layer's core through the loop.

#include "platform/web/page.h"

#include <emscripten.h>

#include "platform/web/toolkit.h"

// clang-format off
EM_JS(int, tela_page_form, (), {
    telaPage.begin();
    return telaPage.keep(telaPage.form());
});

EM_JS(void, tela_page_set_name, (int element, const char* name), {
    telaPage.get(element).dataset.name = UTF8ToString(name);
});

EM_JS(void, tela_page_show_form, (int form), { telaPage.showForm(telaPage.get(form)); });

EM_JS(void, tela_page_set_title, (const char* title), { document.title = UTF8ToString(title); });

EM_JS(void, tela_page_set_size, (int element, double width, double height), {
    telaPage.setSize(telaPage.get(element), width, height);
});

EM_JS(void, tela_page_set_place, (int element, double left, double top), {
    const style = telaPage.get(element).style;
    style.left = left + 'px';
    style.top = top + 'px';
});

EM_JS(void, tela_page_set_colour, (int element, const char* css), {
    telaPage.get(element).style.backgroundColor = UTF8ToString(css);
});

EM_JS(void, tela_page_set_font, (int element, const char* family, int pixels, int bold), {
    telaPage.setFont(telaPage.get(element), UTF8ToString(family), pixels, bold);
});

EM_JS(void, tela_page_forget, (int element), { telaPage.forget(element); });

EM_JS(int, tela_page_label, (int form), {
    const label = document.createElement('div');
    label.className = 'label';
    telaPage.get(form).append(label);
    return telaPage.keep(label);
});

EM_JS(void, tela_page_set_text, (int element, const char* text), {
    telaPage.get(element).textContent = UTF8ToString(text);
});

EM_JS(int, tela_page_grid, (int form, int grid_number), {
    return telaPage.keep(telaPage.grid(telaPage.get(form), grid_number));
});

EM_JS(void, tela_page_focus, (int grid), { telaPage.get(grid).canvas.focus(); });

EM_JS(double, tela_page_density, (), { return telaPage.density(); });

EM_JS(void, tela_page_size_canvas, (int grid, int width, int height, double density), {
    telaPage.sizeCanvas(telaPage.get(grid).canvas, width, height, density);
});

EM_JS(void, tela_page_put_parts, (int grid, const uint32_t* picture, int width, int height, const int* parts, int count), {
    telaPage.putParts(telaPage.get(grid), HEAPU8, picture, width, height, HEAP32.subarray(parts >> 2, (parts >> 2) + 4 * count));
});

EM_JS(void, tela_page_fill_parts, (int grid, uint32_t colour, const platform::Rect* rects, int count), {
    telaPage.fillParts(telaPage.get(grid), colour, HEAP32.subarray(rects >> 2, (rects >> 2) + 4 * count));
});

EM_JS(void, tela_page_ask_for_frame, (), { telaPage.askForFrame(); });

EM_JS(void, tela_page_draw_text,
      (const char* text, uint8_t* rgba, int width, int height, int x, int y, const char* family, double pixels,
       int bold, const char* pen), {
    const pixelsOf = HEAPU8.subarray(rgba, rgba + width * height * 4);
    pixelsOf.set(telaPage.drawText(UTF8ToString(text), pixelsOf, width, height, x, y, UTF8ToString(family), pixels,
                                   !!bold, UTF8ToString(pen)));
});

EM_JS(int, tela_page_rgb, (const char* css), { return telaPage.rgb(UTF8ToString(css)); });

EM_JS(int, tela_page_hidden, (), { return document.hidden ? 1 : 0; });

// Until the player dismisses the modal box: the program's stack is unwound,
// the browser keeps its thread, and the stack is wound back afterwards.
EM_ASYNC_JS(void, tela_page_message_box, (const char* text, const char* caption, int error_sign), {
    await telaPage.messageBox(UTF8ToString(text), UTF8ToString(caption), !!error_sign);
});

// Until the page hands the program something (a key, a change of density)
// or the page's clock (performance.now(), the program's steady clock here)
// reaches `deadline_ms` (never where it is negative). The program's stack
// is unwound while it waits, and wound back afterwards: a wait outside the
// loop, or inside a handler's turn.
EM_ASYNC_JS(void, tela_page_wait, (double deadline_ms), {
    await new Promise(resolve => {
        telaPage.waiting = resolve;
        telaPage.wakeAt(deadline_ms);
    });
});

// Until the loop ends: the page drives its turns meanwhile. Once unwound,
// the program's stack is set aside, so that a turn may itself wait (for the
// box) as the stack did; it is put back for the loop's end.
EM_ASYNC_JS(void, tela_page_drive, (), {
    await new Promise(resolve => queueMicrotask(() => {
        const waiting = Asyncify.currData;
        Asyncify.currData = null;
        telaPage.drive(() => {
            Asyncify.currData = waiting;
            resolve();
        });
    }));
});

EM_JS(void, tela_page_next_turn, (double deadline_ms), { telaPage.wakeAt(deadline_ms); });

EM_JS(void, tela_page_last_turn, (), { telaPage.lastTurn(); });

EM_JS(void, tela_page_ended, (), { telaPage.ended(); });
// clang-format on

namespace {

using platform::web::Toolkit;

// What the page reports goes to the core from the loop, in the order it
// came, as a desktop's events do.
template <class Report>
void FromTheLoop(Report report)
{
    if (Toolkit* toolkit = Toolkit::Current())
        toolkit->Post([toolkit, report] { report(toolkit->TheApplication()); });
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void tela_web_turn()
{
    if (Toolkit* toolkit = Toolkit::Current())
        toolkit->Turn();
}

EMSCRIPTEN_KEEPALIVE void tela_web_typed(int grid, int unit)
{
    FromTheLoop([grid, unit](platform::Application&) {
        if (platform::port::Grid* board = platform::web::Board(grid))
            platform::port::report::Typed(*board, static_cast<char16_t>(unit), false);
    });
}

// The page calls it while the program waits for the page, between two
// events or behind the box, as every call of the page's comes: the changes
// go on the canvas at once, without a turn of the loop.
EMSCRIPTEN_KEEPALIVE int tela_web_frame()
{
    Toolkit* toolkit = Toolkit::Current();
    if (toolkit == nullptr)
        return 0;
    platform::web::PresentBoards();
    return toolkit->HasWaiting() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void tela_web_density_changed()
{
    FromTheLoop([](platform::Application&) {
        for (platform::port::Window* window : platform::web::Windows())
            platform::port::report::DensityChanged(*window);
    });
}

EMSCRIPTEN_KEEPALIVE void tela_web_theme_changed() { FromTheLoop(platform::port::report::ThemeChanged); }

EMSCRIPTEN_KEEPALIVE void tela_web_visible(int visible)
{
    FromTheLoop([visible](platform::Application& application) {
        platform::port::report::Visible(application, visible != 0);
    });
}
}
