#pragma once
// One log line per request, response and error ("=> [...]", "<= [...]"), credentials masked,
// and the artificial slow-down of matching successful responses (the debug settings' filter and
// delay, read from the registry's SlowRequests at each response).

#include "support/rest/Interceptor.h"

namespace vitrel::support::rest {

class CompactLogInterceptor : public Interceptor {
public:
    QCoro::Task<RequestStep> onRequest(RequestOptions options) override;
    QCoro::Task<ResponseStep> onResponse(HttpResponse response) override;
    QCoro::Task<ErrorStep> onError(HttpError error) override;

    /// The line texts, exposed for the log viewer's tests.
    static std::string requestLine(const RequestOptions& options);
    static std::string responseLine(const HttpResponse& response);
    static std::string slowLine(const HttpResponse& response);
    static std::string errorLine(const HttpError& error);
    /// Body text of a response: JSON text for an object or a list of objects, else text form.
    static std::string responseBodyText(const format::Json& data);
};

}  // namespace vitrel::support::rest
