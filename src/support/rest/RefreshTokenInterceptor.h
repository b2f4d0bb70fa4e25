#pragma once
// Transparent renewal of an expired access token. Queued: 401 errors are handled one at a time,
// so several requests failing at once cause one renewal; the later ones find the new token and
// are repeated with it. A repeated request goes through the retry client, which has no renewal,
// so it is never repeated twice. A request sent without a token gets one the same way. When the
// renewal fails and the session kept its token (no answer, a server error), the request fails as
// a connection error, not with its 401, so nothing downstream ends the session for it.

#include <memory>

#include "support/rest/FailedRequestInterceptor.h"
#include "support/rest/QueuedInterceptor.h"

namespace vitrel::support::rest {

class HttpClient;
class TokenSession;

class RefreshTokenInterceptor : public QueuedInterceptor {
public:
    RefreshTokenInterceptor(std::shared_ptr<HttpClient> retryClient,
                            std::shared_ptr<TokenSession> session);

protected:
    QCoro::Task<ErrorStep> handleError(HttpError error) override;

private:
    QCoro::Task<ErrorStep> repeat(RequestOptions request);

    std::shared_ptr<HttpClient> m_retryClient;
    std::shared_ptr<TokenSession> m_session;
    FailedRequestInterceptor m_failureReporter;
};

}  // namespace vitrel::support::rest
