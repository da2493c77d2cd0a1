// A label as an element of the page, placed at its left and top; the page
// sizes it to its text, growing to the right.

#include "platform/web/page.h"
#include "platform/web/toolkit.h"

namespace platform::web {

namespace {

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

} // namespace

std::unique_ptr<port::Label> MakeLabel(platform::Label& label, int form) { return std::make_unique<Label>(label, form); }

} // namespace platform::web
