#pragma once
// The auth session as the HTTP layer sees it: the current access token and its renewal. The auth
// service provides it to the token-renewal interceptor and the bearer-token configuration.

#include <optional>
#include <string>

#include <QCoro/QCoroTask>

namespace vitrel::support::rest {

class TokenSession {
public:
    virtual ~TokenSession() = default;
    /// The access token of the held auth data; nothing when no auth data is held.
    virtual std::optional<std::string> accessToken() const = 0;
    /// Obtains a new token (without progress overlay) and gives its access token; throws the
    /// request's failure when that fails. A session whose credentials were refused drops its
    /// token before it throws; one that keeps its token tells the renewal interceptor that the
    /// failure was on the way (no answer, a server error), which the failed request then reports
    /// as a connection error instead of its own 401.
    virtual QCoro::Task<std::string> renewAccessToken() = 0;
};

}  // namespace vitrel::support::rest
