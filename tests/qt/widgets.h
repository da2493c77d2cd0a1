#pragma once

// For the tests of the Qt implementation: the toolkit's widgets behind the
// layer's components.

#include <QWidget>

namespace tests {

// The widget of a component of a window, by the component's name.
QWidget* Widget(const char* name);

} // namespace tests
