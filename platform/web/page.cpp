// The page's side of the layer, in the page's own language. The elements
// live in the page's game area; `telaPage` (index.html) keeps them by number
// and passes keys and changes of density back to the program.

#include "platform/web/page.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, tela_page_form, (), {
    telaPage.begin();
    const form = document.createElement('div');
    form.className = 'form';
    form.hidden = true;
    telaPage.area.append(form);
    // A click anywhere on the game gives the board the keyboard back.
    form.addEventListener('mousedown', event => {
        event.preventDefault();
        const board = form.querySelector('canvas');
        if (board) board.focus();
    });
    return telaPage.keep(form);
});

EM_JS(void, tela_page_set_name, (int element, const char* name), {
    telaPage.get(element).dataset.name = UTF8ToString(name);
});

EM_JS(void, tela_page_show_form, (int form), {
    const element = telaPage.get(form);
    element.hidden = false;
    const board = element.querySelector('canvas');
    if (board) board.focus();
});

EM_JS(void, tela_page_set_title, (const char* title), { document.title = UTF8ToString(title); });

EM_JS(void, tela_page_set_size, (int element, int width, int height), {
    const style = telaPage.get(element).style;
    style.width = width + 'px';
    style.height = height + 'px';
});

EM_JS(void, tela_page_set_place, (int element, int left, int top), {
    const style = telaPage.get(element).style;
    style.left = left + 'px';
    style.top = top + 'px';
});

EM_JS(void, tela_page_set_colour, (int element, const char* css), {
    telaPage.get(element).style.backgroundColor = UTF8ToString(css);
});

EM_JS(void, tela_page_set_font, (int element, const char* family, int pixels, int bold), {
    // The layout's face where the machine has it; else the face with the
    // desktop's common widths, else the browser's sans-serif.
    const style = telaPage.get(element).style;
    style.fontFamily = JSON.stringify(UTF8ToString(family)) + ', "Liberation Sans", Arial, sans-serif';
    style.fontSize = pixels + 'px';
    style.fontWeight = bold ? 'bold' : 'normal';
    // The desktop's text is hinted: each digit advances a whole pixel. The
    // browser places glyphs at fractions of one, and the score's six digits
    // would come a pixel or two wider, against the board; its digits keep
    // the desktop's whole-pixel advance.
    const measure = new OffscreenCanvas(1, 1).getContext('2d');
    measure.font = style.fontWeight + ' ' + style.fontSize + ' ' + style.fontFamily;
    const advance = measure.measureText('0').width;
    style.letterSpacing = (Math.round(advance) - advance).toFixed(3) + 'px';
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
    const edge = document.createElement('div');
    edge.className = 'grid';
    const canvas = document.createElement('canvas');
    canvas.tabIndex = 0;
    edge.append(canvas);
    telaPage.get(form).append(edge);
    telaPage.typeInto(canvas, grid_number);
    return telaPage.keep(edge);
});

EM_JS(double, tela_page_density, (), { return window.devicePixelRatio || 1; });

EM_JS(void, tela_page_size_canvas, (int grid, int device_width, int device_height, int width, int height), {
    const canvas = telaPage.get(grid).querySelector('canvas');
    canvas.width = device_width;
    canvas.height = device_height;
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
});

EM_JS(void, tela_page_fill_canvas, (int grid, const char* css), {
    const canvas = telaPage.get(grid).querySelector('canvas');
    const context = canvas.getContext('2d');
    context.fillStyle = UTF8ToString(css);
    context.fillRect(0, 0, canvas.width, canvas.height);
});

EM_JS(void, tela_page_put_pixels, (int grid, const uint8_t* rgba, int x, int y, int width, int height), {
    const canvas = telaPage.get(grid).querySelector('canvas');
    const pixels = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
    canvas.getContext('2d').putImageData(pixels, x, y);
});

EM_JS(void, tela_page_text_cell,
      (int grid, const char* text, uint8_t* rgba, int width, int height, const char* background, const char* pen), {
    const canvas = telaPage.get(grid).querySelector('canvas');
    const cell = new OffscreenCanvas(width, height);
    const context = cell.getContext('2d');
    context.fillStyle = UTF8ToString(background);
    context.fillRect(0, 0, width, height);
    context.font = getComputedStyle(canvas).font;
    context.fillStyle = UTF8ToString(pen);
    context.textBaseline = 'top';
    context.fillText(UTF8ToString(text), 2, 2);
    HEAPU8.set(context.getImageData(0, 0, width, height).data, rgba);
});

EM_JS(int, tela_page_rgb, (const char* css), { return telaPage.rgb(UTF8ToString(css)); });

EM_JS(void, tela_page_ended, (), { telaPage.ended(); });
// clang-format on
