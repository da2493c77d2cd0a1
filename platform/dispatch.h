#pragma once

// How the layer's implementations hand an event to the program's handler.
// Included only by the layer's sources.

#include <exception>
#include <utility>

#include "platform/application.h"

namespace platform::detail {

// Runs the handler attached to an event, if any. An error it raises goes no
// further than the application, which shows it once the event is done.
template <class Event, class... Args>
void Dispatch(Application& application, const Event& handler, Args&&... args)
{
    try {
        handler(std::forward<Args>(args)...);
    } catch (const std::exception& error) {
        application.HandleException(error.what());
    } catch (...) {
        application.HandleException("an error of unknown kind");
    }
}

} // namespace platform::detail
