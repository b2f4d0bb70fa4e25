#include "support/rest/HttpClientBuilder.h"

#include "support/rest/CompactLogInterceptor.h"
#include "support/rest/DetailedLogInterceptor.h"
#include "support/rest/RequestConfigureInterceptor.h"

namespace vitrel::support::rest {

std::shared_ptr<HttpClient> HttpClientBuilder::instanceClient(ClientConfigure configure,
                                                              RequestConfigure requestConfigure,
                                                              int logType,
                                                              HttpClientOptions options) {
    auto client = std::make_shared<HttpClient>(std::move(options));
    client->addInterceptor(std::make_shared<RequestConfigureInterceptor>(std::move(requestConfigure)));
    if (logType == kLogCompact)
        client->addInterceptor(std::make_shared<CompactLogInterceptor>());
    else if (logType == kLogDetailed)
        client->addInterceptor(std::make_shared<DetailedLogInterceptor>());
    if (configure) configure(*client);
    return client;
}

}  // namespace vitrel::support::rest
