/*
 * Runs a supplied function on the options of a request before passing them on, and offers one such
 * function that sets the bearer token.
 */
#include "support/rest/RequestConfigureInterceptor.h"

namespace vitrel::support::rest {

RequestConfigureInterceptor::RequestConfigureInterceptor(RequestConfigure configure)
    : m_configure(std::move(configure)) {}

QCoro::Task<RequestStep> RequestConfigureInterceptor::onRequest(RequestOptions options) {
    if (m_configure) m_configure(options);
    co_return RequestStep::next(std::move(options));
}

RequestConfigure RequestConfigureInterceptor::bearerToken(
    std::function<std::optional<std::string>()> accessToken) {
    return [accessToken = std::move(accessToken)](RequestOptions& options) {
        // The presence of "not_auth" decides, not its value. The token is asked for at each
        // request, so a renewed one is used from the next request on.
        if (options.hasExtra("not_auth") || !accessToken) return;
        if (const auto token = accessToken())
            options.headers.set("Authorization", "Bearer " + *token);
    };
}

}  // namespace vitrel::support::rest
