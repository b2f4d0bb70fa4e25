#pragma once
// Runs a coroutine to its end in a nested event loop from a test function. QCoro::waitFor
// never returns when the coroutine throws, so exceptions are caught inside and re-thrown here.

#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <type_traits>

#include "support/amqp/AmqpError.h"

namespace vitrel::tests {

template <typename T>
T await(QCoro::Task<T>&& task) {
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor([](QCoro::Task<T> t, std::exception_ptr* out) -> QCoro::Task<> {
            try {
                co_await t;
            } catch (...) {
                *out = std::current_exception();
            }
        }(std::move(task), &failure));
        if (failure) std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        QCoro::waitFor([](QCoro::Task<T> t, std::optional<T>* value, std::exception_ptr* out) -> QCoro::Task<> {
            try {
                *value = co_await t;
            } catch (...) {
                *out = std::current_exception();
            }
        }(std::move(task), &result, &failure));
        if (failure) std::rethrow_exception(failure);
        return std::move(*result);
    }
}

/// The AmqpError an operation ends with; nullopt when it succeeds.
template <typename T>
std::optional<support::amqp::AmqpError> failureOf(QCoro::Task<T>&& task) {
    try {
        await(std::move(task));
    } catch (const support::amqp::AmqpException& e) {
        return e.error();
    }
    return std::nullopt;
}

}  // namespace vitrel::tests
