/*
 * Assembles HTTP clients by filling their interceptor chain in a fixed order. The plain variant
 * adds the request configuration, then at most one logger, then hands the client to the caller's
 * callback. The authenticated variant uses it twice, for a client that repeats calls and for the
 * one it returns, and both read the token from the same session.
 */
#include "support/rest/HttpClientBuilder.h"

#include "support/rest/CompactLogInterceptor.h"
#include "support/rest/DetailedLogInterceptor.h"
#include "support/rest/RefreshTokenInterceptor.h"
#include "support/rest/RequestConfigureInterceptor.h"
#include "support/rest/TokenSession.h"

namespace vitrel::support::rest {

std::shared_ptr<HttpClient> HttpClientBuilder::instanceClient(const ClientConfigure& configure,
                                                              RequestConfigure requestConfigure,
                                                              LogMode logMode,
                                                              HttpClientOptions options) {
    auto client = std::make_shared<HttpClient>(std::move(options));
    client->addInterceptor(
        std::make_shared<RequestConfigureInterceptor>(std::move(requestConfigure)));
    switch (logMode) {
        case LogMode::Compact:
            client->addInterceptor(std::make_shared<CompactLogInterceptor>());
            break;
        case LogMode::Detailed:
            client->addInterceptor(std::make_shared<DetailedLogInterceptor>());
            break;
        case LogMode::None:
            break;
    }
    // An empty std::function throws when called, so a missing callback is skipped.
    if (configure) configure(*client);
    return client;
}

std::shared_ptr<HttpClient> HttpClientBuilder::authenticatedClient(
    HttpClientOptions options, std::shared_ptr<TokenSession> session, LogMode logMode) {
    auto bearer =
        RequestConfigureInterceptor::bearerToken([session] { return session->accessToken(); });
    // Has no renewal step of its own, so a repeated call that meets another 401 fails instead of
    // starting a second renewal.
    auto retry = instanceClient({}, bearer, LogMode::Compact, options);
    return instanceClient(
        [retry, session](HttpClient& client) {
            auto& chain = client.interceptors();
            // Errors pass the chain in list order, so at the front the renewal sees a 401 before
            // the logger does.
            chain.insert(chain.begin(), std::make_shared<RefreshTokenInterceptor>(retry, session));
        },
        bearer, logMode, std::move(options));
}

}  // namespace vitrel::support::rest
