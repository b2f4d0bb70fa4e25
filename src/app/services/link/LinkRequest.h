#pragma once
// How the link services run a backend call through the request pipeline and turn its outcome
// into a value or an exception.

#include <QCoro/QCoroTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/api/pipeline/Request.h"
#include "app/models/backend/ApiUnknownError.h"
#include "app/models/backend/RequestCancelledError.h"
#include "app/services/link/LinkCalls.h"

namespace vitrel::app::services {

namespace detail {

template <class T>
struct PendingSend {
    std::optional<support::rest::ResponseDetails<T>> details;
    std::exception_ptr failure;
    bool done = false;
};

template <class T>
QCoro::Task<> runSend(std::shared_ptr<api::Request<T>> request,
                      std::shared_ptr<PendingSend<T>> pending) {
    try {
        pending->details = co_await request->send();
    } catch (...) {
        pending->failure = std::current_exception();
    }
    pending->done = true;
}

}  // namespace detail

/// How often a caller waiting behind a cancelable overlay looks whether the user cancelled.
inline constexpr std::chrono::milliseconds kCancelPollInterval{50};

/// Sends the request. Its value when it succeeded. When the user cancelled its overlay:
/// RequestCancelledError at once, without waiting for the call, whose outcome the pipeline drops.
/// Otherwise the outcome's API error, else its network error, else its unhandled error, else
/// ApiUnknownError with `unknownMessage`. Exceptions of callbacks propagate.
template <class T>
QCoro::Task<T> sendForValue(std::shared_ptr<api::Request<T>> request, std::string operation,
                            std::string unknownMessage) {
    auto pending = std::make_shared<detail::PendingSend<T>>();
    if (request->isProgressCancelable()) {
        // The pipeline only learns of a cancel when the call ends, which may take the whole
        // time-out; the caller is answered at once instead. The detached send keeps the request
        // alive until the call ends.
        detail::runSend(request, pending);
        while (!pending->done && !request->isSkip()) co_await QCoro::sleepFor(kCancelPollInterval);
    } else {
        co_await detail::runSend(request, pending);
    }
    if (request->isSkip()) throw models::RequestCancelledError(operation);
    linkcalls::note(operation, !pending->failure && pending->details && !pending->details->isError &&
                                   pending->details->response);
    if (pending->failure) std::rethrow_exception(pending->failure);

    auto& d = *pending->details;
    if (!d.isError && d.response) co_return std::move(*d.response);
    if (d.apiError) throw *d.apiError;
    if (d.networkError) d.networkError->rethrow();
    if (d.unhandledError) d.unhandledError->rethrow();
    throw models::ApiUnknownError(unknownMessage);
}

}  // namespace vitrel::app::services
