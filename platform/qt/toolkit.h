#pragma once

// Qt beneath the layer: its application object and event loop, and the
// layer's windows and controls as Qt widgets. Included only by the layer's
// Qt sources.

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QSocketNotifier>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/detail/port.h"

namespace platform::qt {

class Toolkit final : public port::Toolkit {
public:
    Toolkit(Application& application, const char* program_path);
    ~Toolkit() override;

    void Post(std::function<void()> task) override;
    void RunLoop() override;
    void EndLoop() override;
    void ProcessWaiting() override;
    void WaitAndProcess() override;
    void WakeAt(port::Deadline deadline) override;
    void ShowMessageBox(port::Window* owner, std::string_view text, std::string_view caption,
                        bool error_sign) override;
    std::uint32_t SystemColor(Color::Role role) override;
    std::unique_ptr<port::Window> MakeWindow(Form& form) override;

private:
    [[noreturn]] void EndOnWayland();

    // Qt keeps references to these for the application's lifetime.
    int argc_ = 1;
    std::string program_;
    char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<QApplication> qt_;
    int wake_descriptor_ = -1;
    std::unique_ptr<QSocketNotifier> wake_;
    // The status the loop ended with, once it has ended.
    std::optional<int> loop_status_;
};

inline QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Where the layout's face is missing, as "Yu Gothic" and "MS Sans Serif" are
// on most Linux desktops, Liberation Sans stands in: it has the widths of the
// desktop's common sans-serif face, and keeps the layout's labels clear of
// the board. Glyphs are fitted to whole pixels, as on the desktop the
// layout was drawn on, which keeps text as crisp and as narrow.
QFont ToQFont(const Font& font);

// The widget that shows a form, for the controls made in it and the box
// that opens over it.
QWidget* WidgetOf(port::Window& window);

std::unique_ptr<port::Grid> MakeGrid(platform::StringGrid& grid, QWidget* window);

} // namespace platform::qt
