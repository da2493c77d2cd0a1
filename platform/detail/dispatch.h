#pragma once

// How the layer hands an event to the program's handler, the same whatever
// the toolkit. Included only by the layer's sources.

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

// Puts up for repainting the cells that every grid's handlers have changed,
// now rather than at the loop's next turn: a tick or a typed character then
// wakes the program once, not twice, before its repaint.
void RepaintChangedCells();

// Whether a tick or a typed character is being handed to the program now:
// the cells its handler writes are repainted once it returns, and need no
// request of their own.
bool HandingOver();

// For as long as it lives, an event is being handed over.
class HandingOverScope {
public:
    HandingOverScope();
    ~HandingOverScope();
    HandingOverScope(const HandingOverScope&) = delete;
    HandingOverScope& operator=(const HandingOverScope&) = delete;
};

// How a tick or a typed character reaches the program: only while its
// handlers are live (not once it is quitting, nor while an error waits to be
// shown), and the cells the handler changed are repainted once it returns.
template <class Event, class... Args>
void HandOver(Application& application, const Event& handler, Args&&... args)
{
    if (!application.HandlersLive())
        return;
    {
        const HandingOverScope scope;
        Dispatch(application, handler, std::forward<Args>(args)...);
    }
    RepaintChangedCells();
}

} // namespace platform::detail
