#pragma once

// The layer's own glue between its plain types and Qt. Included only by the
// layer's sources.

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include <string_view>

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

// Where the layout's face is missing, as "Yu Gothic" and "MS Sans Serif" are
// on most Linux desktops, Liberation Sans stands in: it has the widths of the
// desktop's common sans-serif face, and keeps the layout's labels clear of
// the board. Glyphs are fitted to whole pixels, as on the desktop the
// layout was drawn on, which keeps text as crisp and as narrow.
inline QFont ToQFont(const Font& font)
{
    QFont result;
    result.setFamilies({ToQString(font.Name), QStringLiteral("Liberation Sans")});
    result.setStyleHint(QFont::SansSerif);  // the last resort
    result.setHintingPreference(QFont::PreferFullHinting);
    result.setPixelSize(font.Height);
    result.setBold(font.Bold);
    return result;
}

} // namespace platform::qt
