#pragma once

#include <QDialog>
#include <QString>

namespace platform::qt {

// The layer's message box: its text and one OK button, both centred, and the
// desktop's error sign where asked. It is at least as wide as its caption
// needs beside the buttons and icon that a window manager may put in the
// title bar, so that the caption shows in full, and it cannot be resized.
// OK, Return, Space, Escape and the close button all dismiss it.
class MessageDialog final : public QDialog {
public:
    MessageDialog(QWidget* owner, const QString& text, const QString& caption, bool error_sign);
};

} // namespace platform::qt
