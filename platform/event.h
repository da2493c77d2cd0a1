#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace platform {

class Component;

// An event of a component, to which the program attaches its handler:
//     mat.OnKeyPress = std::bind_front(&Ttela::matKeyPress, this);
// A handler may replace or remove itself, or another, while it runs: the
// running one lives on until it returns.
template <class Signature>
class Event;

template <class... Args>
class Event<void(Args...)> {
public:
    Event() = default;
    Event(std::nullptr_t) {}

    // An empty callable (an empty std::function, a null function pointer)
    // attaches nothing, as nullptr does.
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Event> && std::is_invocable_v<F&, Args...>)
    Event(F&& handler)
    {
        std::function<void(Args...)> function(std::forward<F>(handler));
        if (function)
            handler_ = std::make_shared<const std::function<void(Args...)>>(std::move(function));
    }

    explicit operator bool() const { return handler_ != nullptr; }

    // Calls the handler, if one is attached.
    void operator()(Args... args) const
    {
        const auto running = handler_;
        if (running)
            (*running)(std::forward<Args>(args)...);
    }

private:
    std::shared_ptr<const std::function<void(Args...)>> handler_;
};

// The plain event: something happened to the Sender.
using NotifyEvent = Event<void(Component* Sender)>;

} // namespace platform
