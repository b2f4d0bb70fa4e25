#include "app/api/clients/PayloadsRestClient.h"

#include "app/api/clients/PathSegment.h"
#include "app/api/clients/ResponseBody.h"
#include "support/rest/HttpClientBuilder.h"

namespace vitrel::app::api {

using namespace support::rest;

// The payload client logs nothing itself: payloads are large and fetched often; a call repeated
// after a token renewal is logged by the renewal's client.
PayloadsRestClient::PayloadsRestClient(HttpClientOptions options,
                                       std::shared_ptr<TokenSession> session)
    : m_client(HttpClientBuilder::authenticatedClient(std::move(options), std::move(session),
                                                      LogMode::None)) {}

QCoro::Task<models::RootPayload> PayloadsRestClient::getPayload(std::string code) {
    auto client = m_client;
    auto request = client->newRequest("GET", "/api/v1/payload/" + pathSegment(code));
    const HttpResponse response = co_await client->fetch(std::move(request));
    co_return decodeResponse<models::RootPayload>(response);
}

}  // namespace vitrel::app::api
