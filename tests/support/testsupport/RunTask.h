#pragma once
// Running a coroutine to its end from a test or a benchmark driver: on a local event loop, with
// a time limit, its exception re-thrown to the caller (QCoro::waitFor neither limits the time
// nor returns when the coroutine throws).

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include <QCoro/QCoroTask>

namespace vitrel::testsupport {

inline constexpr std::chrono::milliseconds kTaskLimit{30000};

/// Thrown by run() when the task is still running at the limit.
class TaskTimeout : public std::runtime_error {
public:
    TaskTimeout() : std::runtime_error("task did not finish in time") {}
};

namespace detail {
/// Runs the task on a local event loop until it ends or the limit passes.
void runOnLocalLoop(QCoro::Task<> task, std::chrono::milliseconds limit);
}  // namespace detail

/// The task's result; its exception, or TaskTimeout, is thrown. A task that is still running at
/// the limit keeps running, so everything it touches must outlive the call.
template <class T>
T run(QCoro::Task<T> task, std::chrono::milliseconds limit = kTaskLimit) {
    if constexpr (std::is_void_v<T>) {
        detail::runOnLocalLoop(std::move(task), limit);
    } else {
        // Shared: a task that outlives the limit still has somewhere to put its result.
        auto result = std::make_shared<std::optional<T>>();
        detail::runOnLocalLoop(
            [](QCoro::Task<T> inner, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> {
                out->emplace(co_await std::move(inner));
            }(std::move(task), result),
            limit);
        return std::move(**result);
    }
}

/// The exception of type E that the task ends with; nullopt when it succeeds. Other exceptions,
/// TaskTimeout among them, pass through.
template <class E, class T>
std::optional<E> failureOf(QCoro::Task<T> task, std::chrono::milliseconds limit = kTaskLimit) {
    try {
        run(std::move(task), limit);
    } catch (const E& e) {
        return e;
    }
    return std::nullopt;
}

/// The what() of the exception the task ends with (a time-out too); empty when it succeeds.
template <class T>
std::string failureText(QCoro::Task<T> task, std::chrono::milliseconds limit = kTaskLimit) {
    try {
        run(std::move(task), limit);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

/// Lets queued events and timers run for the given time.
void spin(int ms);

}  // namespace vitrel::testsupport
