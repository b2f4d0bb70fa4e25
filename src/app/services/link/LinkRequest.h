#pragma once
// How the link services run a backend call through the request pipeline and turn its outcome
// into a value or an exception.

#include <QTimer>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/api/pipeline/Request.h"
#include "app/models/backend/ApiUnknownError.h"
#include "app/models/backend/RequestCancelledError.h"
#include "app/services/link/LinkCalls.h"

namespace vitrel::app::services {

namespace detail {

/// Resumes the one coroutine that waits on it, once, on a later turn of the event loop (never
/// from inside the overlay's tap or the call's completion).
class Wakeup {
public:
    /// What the waiting coroutine awaits (awaiters may be copied: it only points here).
    struct Awaiter {
        Wakeup* wakeup;
        bool await_ready() const noexcept { return wakeup->m_woken; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { wakeup->m_waiter = waiter; }
        void await_resume() const noexcept {}
    };
    Awaiter wait() { return Awaiter{this}; }

    void wake() {
        if (m_woken) return;
        m_woken = true;
        if (auto waiter = std::exchange(m_waiter, {}))
            QTimer::singleShot(0, [waiter] { waiter.resume(); });
    }

private:
    bool m_woken = false;
    std::coroutine_handle<> m_waiter;
};

template <class T>
struct PendingSend {
    std::optional<support::rest::ResponseDetails<T>> details;
    std::exception_ptr failure;
    bool done = false;
    /// The user cancelled the overlay while the call was still running.
    bool cancelled = false;
    Wakeup wakeup;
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
    pending->wakeup.wake();
}

}  // namespace detail

/// Sends the request. Its value when it succeeded. When the user cancelled its overlay while
/// the call ran: RequestCancelledError at once, without waiting for the call, whose outcome the
/// pipeline drops; a cancel tap after the call ended (the overlay is still fading out) changes
/// nothing. Otherwise the outcome's API error, else its network error, else its unhandled
/// error, else ApiUnknownError with `unknownMessage`. Exceptions of callbacks propagate.
template <class T>
QCoro::Task<T> sendForValue(std::shared_ptr<api::Request<T>> request, std::string operation,
                            std::string unknownMessage) {
    auto pending = std::make_shared<detail::PendingSend<T>>();
    if (request->isProgressCancelable()) {
        // The pipeline only learns of a cancel when the call ends, which may take the whole
        // time-out; the caller is answered at once instead. The detached send keeps the request
        // alive until the call ends.
        std::weak_ptr<detail::PendingSend<T>> weak = pending;
        request->onCancel([weak] {
            const auto p = weak.lock();
            if (!p || p->done) return;
            p->cancelled = true;
            p->wakeup.wake();
        });
        detail::runSend(request, pending);
        co_await pending->wakeup.wait();
    } else {
        co_await detail::runSend(request, pending);
    }
    if (pending->cancelled) throw models::RequestCancelledError(operation);
    linkcalls::note(operation, !pending->failure && pending->details &&
                                   !pending->details->isError && pending->details->response);
    if (pending->failure) std::rethrow_exception(pending->failure);

    auto& d = *pending->details;
    if (!d.isError && d.response) co_return std::move(*d.response);
    if (d.apiError) throw *d.apiError;
    if (d.networkError) d.networkError->rethrow();
    if (d.unhandledError) d.unhandledError->rethrow();
    throw models::ApiUnknownError(unknownMessage);
}

}  // namespace vitrel::app::services
