#pragma once
// Builds the configured HTTP client of a backend service.

#include <functional>
#include <memory>

#include "support/rest/HttpClient.h"

namespace vitrel::support::rest {

struct RequestOptions;

/// Called with the options of every outgoing request (sets the bearer token, for instance).
using RequestConfigure = std::function<void(RequestOptions&)>;
/// Called once with the finished client so that the caller can add interceptors.
using ClientConfigure = std::function<void(HttpClient&)>;

class HttpClientBuilder {
public:
    /// Log modes of instanceClient.
    static constexpr int kLogNone = 1;
    static constexpr int kLogCompact = 2;
    static constexpr int kLogDetailed = 3;

    /// A new client: time limits of 30 s (or those of `options`), a RequestConfigureInterceptor
    /// with `requestConfigure` first, then by `logType` a CompactLogInterceptor (2), the detailed
    /// logger (3) or nothing (any other value); finally `configure` is called with the client.
    static std::shared_ptr<HttpClient> instanceClient(ClientConfigure configure = {},
                                                      RequestConfigure requestConfigure = {},
                                                      int logType = kLogCompact,
                                                      HttpClientOptions options = {});
};

}  // namespace vitrel::support::rest
