#pragma once
// Registration of the backend clients and the terminal-link services in the service registry,
// all as lazily created singletons. The auth service is also registered as the session of the
// HTTP layer (TokenSession) and of the request pipeline (SessionSink). Needs Config,
// ToolsStorage and SecretProtector registered before the first lookup.

#include "support/rest/HttpClient.h"

namespace vitrel::support::registry {
class ServiceRegistry;
}

namespace vitrel::app::services {

/// `limits` gives the time limits of every client (its base URL is ignored: each client takes
/// its own from Config).
void registerLinkServices(support::registry::ServiceRegistry& registry,
                          const support::rest::HttpClientOptions& limits = {});

}  // namespace vitrel::app::services
