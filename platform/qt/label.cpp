// A label as a Qt label, sized to its caption once the loop runs.

#include <QLabel>
#include <QMetaObject>

#include <utility>

#include "platform/qt/qt_support.h"
#include "platform/qt/toolkit.h"

namespace platform::qt {

namespace {

class Label final : public port::Label {
public:
    Label(const platform::Label& label, QWidget* window) : widget_(new QLabel(window))
    {
        widget_->setObjectName(ToQString(label.Name()));
        widget_->setTextFormat(Qt::PlainText);
        widget_->setFocusPolicy(Qt::NoFocus);
    }

    void SetPlace(int left, int top) override { widget_->move(left, top); }

    void SetFont(const Font& font) override
    {
        widget_->setFont(ToQFont(font));
        SizeToCaption();
    }

    void SetCaption(std::string_view caption) override
    {
        widget_->setText(ToQString(caption));
        SizeToCaption();
    }

private:
    // Sizes the label to its caption once the loop next runs, as Qt's own
    // layouts do: measuring text loads the font database, which need not
    // hold up the window's coming on the screen. The label keeps its left
    // edge and grows to the right.
    void SizeToCaption()
    {
        if (std::exchange(sizing_, true))
            return;
        QMetaObject::invokeMethod(widget_.get(), [this] {
            sizing_ = false;
            widget_->adjustSize();
        }, Qt::QueuedConnection);
    }

    // Its window holds it as a child, and the label goes before the window.
    std::unique_ptr<QLabel> widget_;
    bool sizing_ = false;
};

} // namespace

std::unique_ptr<port::Label> MakeLabel(platform::Label& label, QWidget* window)
{
    return std::make_unique<Label>(label, window);
}

} // namespace platform::qt
