#pragma once
// The payloads service: the pairing payload for a connection code. Bearer token; an expired
// token is renewed and the call repeated once.

#include <memory>
#include <string>

#include <QCoro/QCoroTask>

#include "app/models/backend/RootPayload.h"
#include "support/rest/HttpClient.h"

namespace vitrel::support::rest {
class TokenSession;
}

namespace vitrel::app::api {

class PayloadsRestClient {
public:
    /// `options.baseUrl` is the payloads service's base URL; `session` gives and renews tokens.
    PayloadsRestClient(support::rest::HttpClientOptions options,
                       std::shared_ptr<support::rest::TokenSession> session);

    /// GET "/api/v1/payload/<code>", the code as entered, encoded as one path segment.
    QCoro::Task<models::RootPayload> getPayload(std::string code);

    support::rest::HttpClient& httpClient() { return *m_client; }

private:
    std::shared_ptr<support::rest::HttpClient> m_client;
};

}  // namespace vitrel::app::api
