#include "app/api/clients/PayloadsRestClient.h"

#include "app/api/clients/PathSegment.h"
#include "app/api/clients/ResponseBody.h"
#include "support/rest/HttpClientBuilder.h"
#include "support/rest/RefreshTokenInterceptor.h"
#include "support/rest/RequestConfigureInterceptor.h"
#include "support/rest/TokenSession.h"

namespace vitrel::app::api {

using namespace support::rest;

PayloadsRestClient::PayloadsRestClient(HttpClientOptions options,
                                       std::shared_ptr<TokenSession> session) {
    auto bearer = RequestConfigureInterceptor::bearerToken(
        [session] { return session->accessToken(); });
    auto retry = HttpClientBuilder::instanceClient({}, bearer, HttpClientBuilder::kLogCompact, options);
    // Renewal comes first and the client logs nothing itself: only repeated calls are logged,
    // by the retry client.
    m_client = HttpClientBuilder::instanceClient(
        [retry, session](HttpClient& client) {
            auto& chain = client.interceptors();
            chain.insert(chain.begin(), std::make_shared<RefreshTokenInterceptor>(retry, session));
        },
        bearer, HttpClientBuilder::kLogNone, std::move(options));
}

QCoro::Task<models::RootPayload> PayloadsRestClient::getPayload(std::string code) {
    auto client = m_client;
    auto request = client->newRequest("GET", "/api/v1/payload/" + pathSegment(code));
    const HttpResponse response = co_await client->fetch(std::move(request));
    co_return decodeResponse<models::RootPayload>(response);
}

}  // namespace vitrel::app::api
