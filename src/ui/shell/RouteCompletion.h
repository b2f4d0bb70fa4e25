#pragma once
// The value a route is closed with, awaited by whoever pushed it. Completing it resumes the
// waiting coroutine on the next turn of the event loop, never inside the caller of complete():
// the navigator finishes its own bookkeeping first.

#include <QVariant>
#include <coroutine>
#include <memory>
#include <optional>

namespace vitrel::ui::shell {

class RouteCompletion {
public:
    /// The first value wins; later calls are ignored.
    void complete(const QVariant& value);
    bool isCompleted() const { return m_value.has_value(); }

    /// Awaiting gives the close value.
    struct Awaiter {
        std::shared_ptr<RouteCompletion> state;
        bool await_ready() const noexcept { return state->m_value.has_value(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { state->m_waiter = waiter; }
        QVariant await_resume() const { return *state->m_value; }
    };

private:
    std::optional<QVariant> m_value;
    std::coroutine_handle<> m_waiter;
};

/// co_await closeValue(state) gives the value the route was closed with.
inline RouteCompletion::Awaiter closeValue(std::shared_ptr<RouteCompletion> state) {
    return RouteCompletion::Awaiter{std::move(state)};
}

}  // namespace vitrel::ui::shell
