// A label as a window of the system's: a caption on the form's face, sized
// to its text.

#include "platform/win32/toolkit.h"

namespace platform::win32 {

namespace {

class Label final : public Control, public port::Label {
public:
    Label(const platform::Label& label, FormWindow& form) : Control(form)
    {
        Create(L"tela.Label", WS_CHILD | WS_VISIBLE, 0, L"", form.Handle(), 0, 0, 0, 0);
        Identify(label);
        ChangeDpi(FormDpi());
    }

    void SetPlace(int left, int top) override
    {
        left_ = left;
        top_ = top;
        Fit();
    }

    void SetFont(const Font& font) override
    {
        font_ = font;
        ChangeDpi(FormDpi());
    }

    void SetCaption(std::string_view caption) override
    {
        caption_ = Wide(caption);
        Fit();
        InvalidateRect(Handle(), nullptr, TRUE);
    }

    void ChangeDpi(UINT /*dpi*/) override
    {
        // The new font is selected before the old one goes: a font still
        // selected into a device context cannot be deleted.
        OwnedFont font = MakeFont(font_, FormDpi());
        SelectObject(measure_.get(), font.get());
        handle_font_ = std::move(font);
        Fit();
        InvalidateRect(Handle(), nullptr, TRUE);
    }

protected:
    LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l) override
    {
        if (message == WM_ERASEBKGND)
            return 1;
        if (message != WM_PAINT)
            return Window::HandleMessage(message, w, l);
        const Painting painting(Handle());
        const HDC dc = painting.Dc();
        RECT client;
        GetClientRect(Handle(), &client);
        // The label has no face of its own: it shows the form's, the
        // desktop's face colour, with the text in the desktop's text colour.
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        const HGDIOBJ before = SelectObject(dc, handle_font_.get());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        TextOutW(dc, 0, 0, caption_.c_str(), static_cast<int>(caption_.size()));
        SelectObject(dc, before);
        return 0;
    }

private:
    // Keeps its left edge and top and takes the size of its caption: it grows
    // to the right as the caption grows.
    void Fit()
    {
        SIZE text{};
        GetTextExtentPoint32W(measure_.get(), caption_.c_str(), static_cast<int>(caption_.size()), &text);
        TEXTMETRICW metrics{};
        GetTextMetricsW(measure_.get(), &metrics);
        const UINT dpi = FormDpi();
        const RECT wanted{Scale(left_, dpi), Scale(top_, dpi), Scale(left_, dpi) + text.cx,
                          Scale(top_, dpi) + metrics.tmHeight};
        if (!EqualRect(&wanted, &placed_)) {
            placed_ = wanted;
            SetWindowPos(Handle(), nullptr, wanted.left, wanted.top, wanted.right - wanted.left,
                         wanted.bottom - wanted.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    int left_ = 0;  // at 96 dots per inch
    int top_ = 0;
    Font font_;
    // The device context goes first, so that no font is deleted while
    // selected into it.
    OwnedFont handle_font_;
    OwnedDc measure_{Made(CreateCompatibleDC(nullptr))};  // measures text without a trip to the screen
    RECT placed_{};
    std::wstring caption_;
};

} // namespace

std::unique_ptr<port::Label> MakeLabel(platform::Label& label, FormWindow& form)
{
    return std::make_unique<Label>(label, form);
}

} // namespace platform::win32
