#pragma once

// The toolkit side of a Form, shared by the layer's controls that live in it.

#include <QWidget>

#include "platform/form.h"

namespace platform {

struct Form::Impl {
    // Owned by the form alone, and with it the toolkit objects the form's
    // controls and timers put in it, which go with it.
    QWidget* window;
};

} // namespace platform
