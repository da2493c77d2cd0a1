#pragma once

// The tests' own Wine prefix, for what they do in it beside the game.

#include <QString>
#include <QStringList>

#include "tests/e2e/desktop.h"

namespace e2e {

// Where the prefix is: its C: drive is drive_c inside.
QString WinePrefix();

// Runs one of Wine's tools (wine, wineboot, wineserver) in the prefix, on
// the desktop, to its end; what it printed. Throws when it fails.
QString RunInWine(const Desktop& desktop, const QString& program, const QStringList& arguments);

// The same, for a program whose status is what the test looks at: its exit
// status, or -1 where it crashed or did not end within two minutes.
int StatusInWine(const Desktop& desktop, const QString& program, const QStringList& arguments);

} // namespace e2e
