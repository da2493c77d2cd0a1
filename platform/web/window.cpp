// A form's window on the page is the game's area: its client area, centred
// in the page; the browser's tab and window stand for its frame, the tab's
// title for its caption. The page never closes it: the game ends by its own
// rules. Its labels are elements of the page, which size them to their
// text; its board is one canvas of the screen's own pixels, which the page
// shows changed once per frame of the screen.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/web/page.h"
#include "platform/web/toolkit.h"

namespace platform::web {

namespace {

std::string CssOf(std::uint32_t rgb)
{
    return "rgb(" + std::to_string(rgb >> 16 & 0xff) + ", " + std::to_string(rgb >> 8 & 0xff) + ", " +
           std::to_string(rgb & 0xff) + ")";
}

class Label final : public port::Label {
public:
    Label(const platform::Label& label, int form) : element_(tela_page_label(form))
    {
        tela_page_set_name(element_, label.Name().c_str());
    }
    ~Label() override { tela_page_forget(element_); }

    void SetPlace(int left, int top) override { tela_page_set_place(element_, left, top); }
    void SetFont(const Font& font) override { tela_page_set_font(element_, font.Name.c_str(), font.Height, font.Bold); }
    void SetCaption(std::string_view caption) override { tela_page_set_text(element_, std::string(caption).c_str()); }

private:
    int element_;
};

class Grid final : public port::Grid {
public:
    Grid(platform::StringGrid& grid, int form) : port::Grid(grid), number_(++made_), element_(tela_page_grid(form, number_))
    {
        tela_page_set_name(element_, grid.Name().c_str());
        Boards().push_back(this);
    }

    ~Grid() override
    {
        std::erase(Boards(), this);
        tela_page_forget(element_);
    }

    int Number() const { return number_; }

    // One canvas of the whole control, as large in the page as its pixels
    // are on the screen.
    void Place(const Rect& frame) override
    {
        const double density = tela_page_density();
        tela_page_set_place(element_, frame.Left / density, frame.Top / density);
        tela_page_size_canvas(element_, frame.Right - frame.Left, frame.Bottom - frame.Top, density);
    }

    // The browser shows a canvas's changes once per frame of its screen:
    // the changes go on the canvas then, however many ticks came since.
    void ChangesWaiting() override { tela_page_ask_for_frame(); }

    // A fill for each run of one colour, the browser's cheapest way to
    // paint, and as cheap at any density: one call to the page a colour.
    // The other parts as pixels, in one call, from the canvas's own picture
    // kept in the program's memory in the canvas's order of bytes.
    void Present(const detail::Pixels& picture, const port::Changes& changes) override
    {
        for (const port::Fills& fills : changes.fills)
            tela_page_fill_parts(element_, fills.colour, fills.rects.data(), static_cast<int>(fills.rects.size()));
        if (changes.parts.empty())
            return;
        const std::size_t size = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
        if (screen_.size() != size)
            screen_.assign(size, 0);
        parts_.clear();
        for (const Rect& part : changes.parts) {
            for (int y = part.Top; y < part.Bottom; ++y) {
                std::uint32_t* out = screen_.data() + static_cast<std::size_t>(y) * picture.width + part.Left;
                for (const std::uint32_t* in = picture.Line(y) + part.Left; in != picture.Line(y) + part.Right; ++in)
                    *out++ = (*in & 0xff00ff00u) | (*in >> 16 & 0xffu) | (*in & 0xffu) << 16;
            }
            parts_.insert(parts_.end(), {part.Left, part.Top, part.Right - part.Left, part.Bottom - part.Top});
        }
        tela_page_put_parts(element_, screen_.data(), picture.width, picture.height, parts_.data(),
                            static_cast<int>(parts_.size() / 4));
    }

    void DrawText(detail::Pixels& pixels, int x, int y, std::string_view text, const Font& font, double density,
                  std::uint32_t pen) override
    {
        // The canvas's order of bytes, R, G, B, A, and back.
        std::vector<std::uint8_t> rgba(pixels.data.size() * 4);
        for (std::size_t index = 0; index < pixels.data.size(); ++index) {
            const std::uint32_t pixel = pixels.data[index];
            rgba[index * 4] = pixel >> 16 & 0xff;
            rgba[index * 4 + 1] = pixel >> 8 & 0xff;
            rgba[index * 4 + 2] = pixel & 0xff;
            rgba[index * 4 + 3] = 0xff;
        }
        tela_page_draw_text(std::string(text).c_str(), rgba.data(), pixels.width, pixels.height, x, y,
                            font.Name.c_str(), font.Height * density, font.Bold, CssOf(pen).c_str());
        for (std::size_t index = 0; index < pixels.data.size(); ++index) {
            const std::uint8_t* pixel = &rgba[index * 4];
            pixels.data[index] = 0xff000000u | std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2];
        }
    }

    void Focus() override { tela_page_focus(element_); }

private:
    static inline int made_ = 0;
    int number_;
    int element_;
    std::vector<std::uint32_t> screen_;
    std::vector<int> parts_;  // left, top, width and height of each part to put as pixels
};

class Window final : public port::Window {
public:
    explicit Window(Form& form) : port::Window(form), element_(tela_page_form())
    {
        tela_page_set_name(element_, form.Name().c_str());
        Windows().push_back(this);
    }

    ~Window() override
    {
        std::erase(Windows(), this);
        tela_page_forget(element_);
    }

    double Density() const override { return tela_page_density(); }
    void SetCaption(std::string_view caption) override { tela_page_set_title(std::string(caption).c_str()); }
    // In the page's pixels, which the browser scales by the screen's density.
    void SetClientArea(int width, int height) override
    {
        tela_page_set_size(element_, width / Density(), height / Density());
    }
    void SetFace(std::uint32_t colour) override { tela_page_set_colour(element_, CssOf(colour).c_str()); }
    void Show() override { tela_page_show_form(element_); }

    std::unique_ptr<port::Label> MakeLabel(platform::Label& label) override
    {
        return std::make_unique<Label>(label, element_);
    }
    std::unique_ptr<port::Grid> MakeGrid(platform::StringGrid& grid) override
    {
        return std::make_unique<Grid>(grid, element_);
    }

private:
    int element_;
};

} // namespace

std::vector<port::Window*>& Windows()
{
    static auto* windows = new std::vector<port::Window*>;
    return *windows;
}

std::vector<port::Grid*>& Boards()
{
    static auto* boards = new std::vector<port::Grid*>;
    return *boards;
}

port::Grid* Board(int number)
{
    for (port::Grid* board : Boards()) {
        if (static_cast<Grid*>(board)->Number() == number)
            return board;
    }
    return nullptr;
}

void PresentBoards()
{
    for (port::Grid* board : Boards())
        port::report::FrameDue(*board);
}

std::unique_ptr<port::Window> Toolkit::MakeWindow(Form& form)
{
    // A page opened behind another is hidden from its start, before the
    // program has a window, and the page has had no change to tell of.
    // The timers, each made with a window, are held from the first, so that
    // each has its whole period ahead of it when the page is first shown.
    if (!std::exchange(made_window_, true) && tela_page_hidden() != 0)
        port::report::Visible(App(), false);
    return std::make_unique<Window>(form);
}

} // namespace platform::web
