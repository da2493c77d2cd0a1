// A form's window on the page is the game's area: its client area, centred
// in the page; the browser's tab and window stand for its frame, the tab's
// title for its caption. The page never closes it: the game ends by its own
// rules.

#include "platform/web/page.h"
#include "platform/web/toolkit.h"

namespace platform::web {

namespace {

class Window final : public port::Window {
public:
    Window(Form& form, Application& application)
        : port::Window(form), application_(application), element_(tela_page_form())
    {
        tela_page_set_name(element_, form.Name().c_str());
    }

    ~Window() override { tela_page_forget(element_); }

    int Element() const { return element_; }

    void SetCaption(std::string_view caption) override { tela_page_set_title(std::string(caption).c_str()); }

    void SetClientSize(int width, int height) override { tela_page_set_size(element_, width, height); }

    // The browser's window has its own buttons.
    void SetBorderIcons(BorderIcons /*icons*/) override {}

    void SetColor(Color color) override { tela_page_set_colour(element_, Css(color).c_str()); }

    void SetFont(const Font& font) override { tela_page_set_font(element_, font.Name.c_str(), font.Height, font.Bold); }

    void Show() override { tela_page_show_form(element_); }

    std::unique_ptr<port::Label> MakeLabel(platform::Label& label) override { return web::MakeLabel(label, element_); }

    std::unique_ptr<port::Grid> MakeGrid(platform::StringGrid& grid) override
    {
        return web::MakeGrid(grid, application_, element_);
    }

private:
    Application& application_;
    int element_;
};

} // namespace

int ElementOf(port::Window& window) { return static_cast<Window&>(window).Element(); }

std::unique_ptr<port::Window> Toolkit::MakeWindow(Form& form) { return std::make_unique<Window>(form, App()); }

} // namespace platform::web
