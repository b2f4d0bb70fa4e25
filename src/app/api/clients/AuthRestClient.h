#pragma once
// The auth service's token endpoint: password grant of the display's service account. No token
// renewal and no Authorization header on this client.

#include <memory>
#include <string>

#include <QCoro/QCoroTask>

#include "app/models/backend/AuthData.h"
#include "support/rest/HttpClient.h"

namespace vitrel::app::api {

class AuthRestClient {
public:
    static constexpr const char* kClientId = "services-cli";

    /// `options.baseUrl` is the auth service's base URL.
    explicit AuthRestClient(support::rest::HttpClientOptions options);

    /// POST "/realms/<realm>/protocol/openid-connect/token" with the form fields grant_type,
    /// client_id, username and password, in that order.
    QCoro::Task<models::AuthData> getToken(std::string realm, std::string username,
                                           std::string password);

    support::rest::HttpClient& httpClient() { return *m_client; }

private:
    std::shared_ptr<support::rest::HttpClient> m_client;
};

}  // namespace vitrel::app::api
