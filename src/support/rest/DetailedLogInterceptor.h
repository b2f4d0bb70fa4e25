#pragma once
// The detailed request/response logger (log mode 3): request line, request headers and body,
// response headers and body, and errors, each output line written with the tag
// "ControllerApiBase". Credentials are masked.

#include "support/rest/Interceptor.h"

namespace vitrel::support::rest {

class DetailedLogInterceptor : public Interceptor {
public:
    static constexpr const char* kTag = "ControllerApiBase";

    QCoro::Task<RequestStep> onRequest(RequestOptions options) override;
    QCoro::Task<ResponseStep> onResponse(HttpResponse response) override;
    QCoro::Task<ErrorStep> onError(HttpError error) override;
};

}  // namespace vitrel::support::rest
