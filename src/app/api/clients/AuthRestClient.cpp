/*
 * Fetches an access token by sending the account's name and password as a form and decoding the
 * answer into its record.
 */
#include "app/api/clients/AuthRestClient.h"

#include "app/api/clients/PathSegment.h"
#include "app/api/clients/ResponseBody.h"
#include "support/rest/HttpClientBuilder.h"

namespace vitrel::app::api {

using namespace support::rest;

AuthRestClient::AuthRestClient(HttpClientOptions options)
    : m_client(HttpClientBuilder::instanceClient({}, {}, LogMode::Compact, std::move(options))) {}

QCoro::Task<models::AuthData> AuthRestClient::getToken(std::string realm, std::string username,
                                                       std::string password) {
    // The coroutine holds its own reference, so the HTTP client outlives the wait even if this
    // object is destroyed meanwhile.
    auto client = m_client;
    // An empty, "." or ".." realm throws here, before anything is sent; the caller gets the
    // exception on awaiting the task.
    auto request = client->newRequest(
        "POST", "/realms/" + pathSegment(realm) + "/protocol/openid-connect/token");
    request.body = RequestBody::form({{"grant_type", "password"},
                                      {"client_id", kClientId},
                                      {"username", std::move(username)},
                                      {"password", std::move(password)}});
    const HttpResponse response = co_await client->fetch(std::move(request));
    co_return decodeResponse<models::AuthData>(response);
}

}  // namespace vitrel::app::api
