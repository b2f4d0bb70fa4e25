/*
 * Default steps that pass the request, answer or error on unchanged, so a subclass overrides only
 * the kinds it needs to handle.
 */
#include "support/rest/Interceptor.h"

namespace vitrel::support::rest {

QCoro::Task<RequestStep> Interceptor::onRequest(RequestOptions options) {
    co_return RequestStep::next(std::move(options));
}

QCoro::Task<ResponseStep> Interceptor::onResponse(HttpResponse response) {
    co_return ResponseStep::next(std::move(response));
}

QCoro::Task<ErrorStep> Interceptor::onError(HttpError error) {
    co_return ErrorStep::next(std::move(error));
}

}  // namespace vitrel::support::rest
