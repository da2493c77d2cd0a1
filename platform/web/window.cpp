// A form's window on the page is the game's area: its client area, centred
// in the page; the browser's tab and window stand for its frame, the tab's
// title for its caption. The page never closes it: the game ends by its own
// rules.

#include <vector>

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
        Live().push_back(this);
    }

    ~Window() override
    {
        std::erase(Live(), this);
        tela_page_forget(element_);
    }

    // The windows on the page. Never destroyed: the page may call after the
    // program's statics have gone.
    static std::vector<Window*>& Live()
    {
        static auto* windows = new std::vector<Window*>;
        return *windows;
    }

    void SetCaption(std::string_view caption) override { tela_page_set_title(std::string(caption).c_str()); }

    // In the page's pixels, which the browser scales by the screen's density:
    // as many as make the client area there.
    void ClientSizeChanged() override
    {
        const double density = tela_page_density();
        const Rect area = ClientAreaAt(density);
        tela_page_set_size(element_, area.Right / density, area.Bottom / density);
    }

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

void WindowsDensityChanged()
{
    for (Window* window : Window::Live())
        window->ClientSizeChanged();
}

std::unique_ptr<port::Window> Toolkit::MakeWindow(Form& form)
{
    // A page opened behind another is hidden from its start, before the
    // program has a window, and the page has had no change to tell of.
    // The timers, each made with a window, are held from the first, so that
    // each has its whole period ahead of it when the page is first shown.
    if (!made_window_) {
        made_window_ = true;
        if (tela_page_hidden() != 0)
            HoldTimers();
    }
    return std::make_unique<Window>(form, App());
}

} // namespace platform::web
