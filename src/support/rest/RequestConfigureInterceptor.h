#pragma once
// Calls the request-configure function with the options of every outgoing request.

#include <functional>
#include <optional>
#include <string>

#include "support/rest/HttpClientBuilder.h"
#include "support/rest/Interceptor.h"

namespace vitrel::support::rest {

class RequestConfigureInterceptor : public Interceptor {
public:
    explicit RequestConfigureInterceptor(RequestConfigure configure);

    QCoro::Task<RequestStep> onRequest(RequestOptions options) override;

    /// The bearer-token configuration: nothing when the extra values hold "not_auth"; else, when
    /// `accessToken` gives a token (the auth session holds auth data), the header "Authorization"
    /// becomes "Bearer " + token.
    static RequestConfigure bearerToken(std::function<std::optional<std::string>()> accessToken);

private:
    RequestConfigure m_configure;
};

}  // namespace vitrel::support::rest
