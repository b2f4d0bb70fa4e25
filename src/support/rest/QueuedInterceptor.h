#pragma once
// An interceptor whose steps run one at a time per kind, in arrival order: the next request
// (response, error) is handled only after the previous one has been passed on. Subclasses
// override the handle* methods.

#include <coroutine>
#include <deque>
#include <memory>

#include "support/rest/Interceptor.h"

namespace vitrel::support::rest {

struct SerialQueueState;

/// A first-come first-served turn for coroutines on the event loop.
class SerialQueue {
public:
    class Turn;

    SerialQueue();
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    /// Waits until every earlier turn has ended; the turn lasts as long as the returned object.
    QCoro::Task<Turn> acquire();

    bool busy() const;

    class Turn {
    public:
        Turn() = default;
        explicit Turn(std::shared_ptr<SerialQueueState> state);
        Turn(Turn&& other) noexcept;
        Turn& operator=(Turn&& other) noexcept;
        ~Turn();

    private:
        void release();
        std::shared_ptr<SerialQueueState> m_state;
    };

private:
    std::shared_ptr<SerialQueueState> m_state;
};

class QueuedInterceptor : public Interceptor {
public:
    QCoro::Task<RequestStep> onRequest(RequestOptions options) final;
    QCoro::Task<ResponseStep> onResponse(HttpResponse response) final;
    QCoro::Task<ErrorStep> onError(HttpError error) final;

protected:
    virtual QCoro::Task<RequestStep> handleRequest(RequestOptions options);
    virtual QCoro::Task<ResponseStep> handleResponse(HttpResponse response);
    virtual QCoro::Task<ErrorStep> handleError(HttpError error);

private:
    SerialQueue m_requests;
    SerialQueue m_responses;
    SerialQueue m_errors;
};

}  // namespace vitrel::support::rest
