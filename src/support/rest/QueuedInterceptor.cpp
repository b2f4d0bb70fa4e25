/*
 * Lets coroutines take turns. Acquiring gives a Turn object, and its destruction passes the queue
 * to the longest waiting coroutine. The interceptor holds such a turn while its handler runs, with
 * separate queues for requests, responses and errors, so one kind does not hold up another. The
 * state has no lock, so a queue must be used from a single thread.
 */
#include "support/rest/QueuedInterceptor.h"

#include <QCoreApplication>
#include <QTimer>

namespace vitrel::support::rest {

// Shared by the queue and its turns. Coroutines wait here only while `busy` is true.
struct SerialQueueState {
    bool busy = false;
    std::deque<std::coroutine_handle<>> waiting;

    void release() {
        if (waiting.empty()) {
            busy = false;
            return;
        }
        // The turn passes straight to the next waiter; it resumes from the event loop, not from
        // inside the code that ended the previous turn.
        const auto next = waiting.front();
        // `busy` stays true during the handover. If A ends while B waits and C arrives before the
        // timer fires, C queues behind B instead of overtaking it.
        waiting.pop_front();
        QTimer::singleShot(0, QCoreApplication::instance(), [next] { next.resume(); });
    }
};

namespace {

// Holds a plain pointer: g++ 12 may destroy an awaiter temporary twice, so it must own nothing.
struct TurnAwaiter {
    SerialQueueState* state;
    // A free queue is taken at once, without suspending the caller.
    bool await_ready() {
        if (state->busy) return false;
        state->busy = true;
        return true;
    }
    void await_suspend(std::coroutine_handle<> handle) { state->waiting.push_back(handle); }
    void await_resume() const noexcept {}
};

}  // namespace

SerialQueue::SerialQueue() : m_state(std::make_shared<SerialQueueState>()) {}
SerialQueue::~SerialQueue() = default;

QCoro::Task<SerialQueue::Turn> SerialQueue::acquire() {
    // This copy keeps the state alive while the coroutine waits, as the awaiter holds only a plain
    // pointer.
    auto state = m_state;
    co_await TurnAwaiter{state.get()};
    co_return Turn(std::move(state));
}

bool SerialQueue::busy() const {
    return m_state->busy;
}

SerialQueue::Turn::Turn(std::shared_ptr<SerialQueueState> state) : m_state(std::move(state)) {}

SerialQueue::Turn::Turn(Turn&& other) noexcept : m_state(std::move(other.m_state)) {
    other.m_state.reset();
}

SerialQueue::Turn& SerialQueue::Turn::operator=(Turn&& other) noexcept {
    if (this != &other) {
        // Ends the turn held so far; overwriting it without this would leave its queue busy
        // forever.
        release();
        m_state = std::move(other.m_state);
        other.m_state.reset();
    }
    return *this;
}

SerialQueue::Turn::~Turn() {
    release();
}

void SerialQueue::Turn::release() {
    if (!m_state) return;
    // Emptying the member first makes a second release do nothing, while the local keeps the state
    // alive for the call.
    auto state = std::move(m_state);
    m_state.reset();
    state->release();
}

QCoro::Task<RequestStep> QueuedInterceptor::onRequest(RequestOptions options) {
    auto turn = co_await m_requests.acquire();
    co_return co_await handleRequest(std::move(options));
}

QCoro::Task<ResponseStep> QueuedInterceptor::onResponse(HttpResponse response) {
    auto turn = co_await m_responses.acquire();
    co_return co_await handleResponse(std::move(response));
}

QCoro::Task<ErrorStep> QueuedInterceptor::onError(HttpError error) {
    // The named local lives until the coroutine ends, so the queue stays taken while the handler
    // is suspended, for instance during a token renewal. A handler must not await another error
    // step of this same interceptor, which would wait behind it forever.
    auto turn = co_await m_errors.acquire();
    co_return co_await handleError(std::move(error));
}

QCoro::Task<RequestStep> QueuedInterceptor::handleRequest(RequestOptions options) {
    co_return RequestStep::next(std::move(options));
}

QCoro::Task<ResponseStep> QueuedInterceptor::handleResponse(HttpResponse response) {
    co_return ResponseStep::next(std::move(response));
}

QCoro::Task<ErrorStep> QueuedInterceptor::handleError(HttpError error) {
    co_return ErrorStep::next(std::move(error));
}

}  // namespace vitrel::support::rest
