#pragma once

// The layer's own glue between its plain types and Qt. Included only by the
// layer's sources.

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QMessageBox>
#include <QPalette>
#include <QString>

#include <exception>
#include <string_view>
#include <utility>

#include "platform/component.h"

namespace platform::qt {

inline QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QColor ToQColor(const Color& color)
{
    switch (color.role) {
    case Color::Role::ButtonFace:
        return QGuiApplication::palette().color(QPalette::Button);
    case Color::Role::WindowText:
        return QGuiApplication::palette().color(QPalette::WindowText);
    case Color::Role::Fixed:
        break;
    }
    return QColor(color.red, color.green, color.blue);
}

inline QFont ToQFont(const Font& font)
{
    QFont result;
    result.setFamilies({ToQString(font.Name)});
    result.setStyleHint(QFont::SansSerif);  // stands in where the face is missing
    result.setPixelSize(font.Height);
    result.setBold(font.Bold);
    return result;
}

// Asks for the cells that the handler just run has written to be repainted,
// without waiting for the loop's next turn: a tick or a typed character then
// wakes the program once, not twice, before its repaint.
void UpdateMarkedCells();

// Runs an event handler. An error it raises is shown in a box, and the event
// loop goes on, so one failing handler never takes the game down.
template <class Handler, class... Args>
void Dispatch(const Handler& handler, Args&&... args)
{
    if (!handler)
        return;
    try {
        handler(std::forward<Args>(args)...);
    } catch (const std::exception& error) {
        QMessageBox::critical(QApplication::activeWindow(), QCoreApplication::applicationName(),
                              QString::fromUtf8(error.what()));
    }
}

} // namespace platform::qt
