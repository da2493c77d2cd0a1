#pragma once

// The toolkit side of a Form, shared by the layer's controls that live in it.

#include <QWidget>

#include "platform/form.h"

namespace platform {

struct Form::Impl {
    QWidget* window;  // owned; deleted with the form
};

} // namespace platform
