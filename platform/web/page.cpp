// The page's side of the layer, in the page's own language. The elements
// live in the page's game area; `telaPage` (web/page.js) keeps them by number
// and passes keys and changes of density back to the program.

#include "platform/web/page.h"

#include <emscripten.h>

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

EM_JS(double, tela_page_density, (), { return telaPage.density(); });

EM_JS(void, tela_page_size_canvas, (int grid, int width, int height, double density), {
    telaPage.sizeCanvas(telaPage.get(grid).querySelector('canvas'), width, height, density);
});

EM_JS(void, tela_page_fill_canvas, (int grid, const char* css, int edge), {
    telaPage.fillCanvas(telaPage.get(grid).querySelector('canvas'), UTF8ToString(css), edge);
});

EM_JS(void, tela_page_put_parts,
      (int grid, const uint32_t* picture, int width, int height, int edge, const int* parts, int count), {
    telaPage.putParts(telaPage.get(grid), HEAPU8, picture, width, height, edge, HEAP32.subarray(parts >> 2, (parts >> 2) + 4 * count));
});

EM_JS(void, tela_page_fill_parts, (int grid, int edge, const int* fills, int count), {
    telaPage.fillParts(telaPage.get(grid), edge, HEAP32.subarray(fills >> 2, (fills >> 2) + 5 * count));
});

EM_JS(void, tela_page_ask_for_frame, (), { telaPage.askForFrame(); });

EM_JS(void, tela_page_text_cell,
      (int grid, const char* text, uint8_t* rgba, int width, int height, const char* background, const char* pen), {
    const canvas = telaPage.get(grid).querySelector('canvas');
    HEAPU8.set(telaPage.textCell(canvas, UTF8ToString(text), width, height, UTF8ToString(background),
                                 UTF8ToString(pen)), rgba);
});

EM_JS(int, tela_page_rgb, (const char* css), { return telaPage.rgb(UTF8ToString(css)); });

EM_JS(int, tela_page_hidden, (), { return document.hidden ? 1 : 0; });

EM_JS(void, tela_page_ended, (), { telaPage.ended(); });
// clang-format on
