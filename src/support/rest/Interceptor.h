#pragma once
// One link of an HTTP client's interceptor chain. Requests, responses and errors pass the
// client's interceptors in list order; each step says how the call goes on.
//
//   request:  next(options)   -> next interceptor, then the network
//             resolve(answer) -> the call succeeds with that answer, skipping the rest
//             reject(error)   -> the error interceptors, from the first
//   response: next(answer) | reject(error)
//   error:    next(error)     -> next interceptor; after the last, the caller gets the error
//             resolve(answer) -> the caller gets the answer as a success
//
// An exception thrown by an interceptor counts as reject/next with an HttpError of type Unknown.

#include <variant>

#include <QCoro/QCoroTask>

#include "support/rest/HttpError.h"
#include "support/rest/HttpResponse.h"
#include "support/rest/RequestOptions.h"

namespace vitrel::support::rest {

class RequestStep {
public:
    static RequestStep next(RequestOptions options) { return RequestStep(std::move(options)); }
    static RequestStep resolve(HttpResponse response) { return RequestStep(std::move(response)); }
    static RequestStep reject(HttpError error) { return RequestStep(std::move(error)); }

    std::variant<RequestOptions, HttpResponse, HttpError>& value() { return m_value; }

private:
    template <class V>
    explicit RequestStep(V v) : m_value(std::move(v)) {}
    std::variant<RequestOptions, HttpResponse, HttpError> m_value;
};

class ResponseStep {
public:
    static ResponseStep next(HttpResponse response) { return ResponseStep(std::move(response)); }
    static ResponseStep reject(HttpError error) { return ResponseStep(std::move(error)); }

    std::variant<HttpResponse, HttpError>& value() { return m_value; }

private:
    template <class V>
    explicit ResponseStep(V v) : m_value(std::move(v)) {}
    std::variant<HttpResponse, HttpError> m_value;
};

class ErrorStep {
public:
    static ErrorStep next(HttpError error) { return ErrorStep(std::move(error)); }
    static ErrorStep resolve(HttpResponse response) { return ErrorStep(std::move(response)); }

    std::variant<HttpError, HttpResponse>& value() { return m_value; }

private:
    template <class V>
    explicit ErrorStep(V v) : m_value(std::move(v)) {}
    std::variant<HttpError, HttpResponse> m_value;
};

class Interceptor {
public:
    virtual ~Interceptor() = default;

    /// Parameters are taken by value: the steps are coroutines.
    virtual QCoro::Task<RequestStep> onRequest(RequestOptions options);
    virtual QCoro::Task<ResponseStep> onResponse(HttpResponse response);
    virtual QCoro::Task<ErrorStep> onError(HttpError error);
};

}  // namespace vitrel::support::rest
