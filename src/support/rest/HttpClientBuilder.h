#pragma once
// Builds the configured HTTP client of a backend service.

#include <functional>
#include <memory>

#include "support/rest/HttpClient.h"

namespace vitrel::support::rest {

struct RequestOptions;
class TokenSession;

/// Called with the options of every outgoing request (sets the bearer token, for instance).
using RequestConfigure = std::function<void(RequestOptions&)>;
/// Called once with the finished client so that the caller can add interceptors.
using ClientConfigure = std::function<void(HttpClient&)>;

/// What a client writes to the log about its calls.
enum class LogMode {
    None,      ///< nothing
    Compact,   ///< one masked line per request, answer and failure (CompactLogInterceptor)
    Detailed,  ///< the masked request and answer over several lines (DetailedLogInterceptor)
};

class HttpClientBuilder {
public:
    /// A new client: time limits of `options`, a RequestConfigureInterceptor with
    /// `requestConfigure` first, then the logger of `logMode`; finally `configure` is called
    /// with the client.
    static std::shared_ptr<HttpClient> instanceClient(const ClientConfigure& configure = {},
                                                      RequestConfigure requestConfigure = {},
                                                      LogMode logMode = LogMode::Compact,
                                                      HttpClientOptions options = {});

    /// A client of a backend that wants the session's bearer token. The chain: token renewal on
    /// a 401 first (it repeats the call through a second client that logs compactly, so a
    /// repeated call is always in the log), then the bearer token, then the logger of `logMode`.
    static std::shared_ptr<HttpClient> authenticatedClient(HttpClientOptions options,
                                                           std::shared_ptr<TokenSession> session,
                                                           LogMode logMode);
};

}  // namespace vitrel::support::rest
