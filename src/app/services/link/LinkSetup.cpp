/*
 * Wires the terminal link as a graph of lazily built singletons. Each factory looks its
 * collaborators up when it runs, so the order of registration here does not matter, but the types
 * it looks up must be registered by then. The payloads and terminals clients take ServiceAuth as
 * their session; the auth client gets none, because ServiceAuth itself is built from it. The
 * factories only construct objects and call no init().
 */
#include "app/services/link/LinkSetup.h"

#include "app/api/clients/AuthRestClient.h"
#include "app/api/clients/PayloadsRestClient.h"
#include "app/api/clients/TerminalsRestClient.h"
#include "app/config/Config.h"
#include "app/services/intake/QueueListener.h"
#include "app/services/link/AppContextReceiver.h"
#include "app/services/link/ServiceAuth.h"
#include "app/services/link/ServiceDevice.h"
#include "app/services/link/ServiceLink.h"
#include "app/services/link/ServicePayloads.h"
#include "app/services/link/ServiceTerminals.h"
#include "support/registry/ServiceRegistry.h"
#include "support/secrets/SecretProtector.h"
#include "support/storage/ToolsStorage.h"

namespace vitrel::app::services {

using support::registry::locate;
using support::rest::HttpClientOptions;

namespace {
HttpClientOptions withBase(HttpClientOptions limits, std::string baseUrl) {
    // The parameter is a copy, so the limits a factory captured stay as they were.
    limits.baseUrl = std::move(baseUrl);
    return limits;
}
}  // namespace

void registerLinkServices(support::registry::ServiceRegistry& r, const HttpClientOptions& limits) {
    // The limits are captured by copy because the factory runs after this function has returned,
    // when the referenced options, by default a temporary, may be gone.
    r.registerLazySingleton<api::AuthRestClient>([limits] {
        return std::make_shared<api::AuthRestClient>(
            withBase(limits, locate<config::Config>()->authBaseUrl));
    });
    r.registerLazySingleton<api::PayloadsRestClient>([limits] {
        return std::make_shared<api::PayloadsRestClient>(
            withBase(limits, locate<config::Config>()->payloadsBaseUrl), locate<ServiceAuth>());
    });
    r.registerLazySingleton<api::TerminalsRestClient>([limits] {
        return std::make_shared<api::TerminalsRestClient>(
            withBase(limits, locate<config::Config>()->terminalsBaseUrl), locate<ServiceAuth>());
    });
    r.registerLazySingleton<ServiceAuth>([] {
        return std::make_shared<ServiceAuth>(
            ServiceAuth::Collaborators{.config = locate<config::Config>(),
                                       .client = locate<api::AuthRestClient>(),
                                       .payloads = locate<ServicePayloads>(),
                                       .storage = locate<support::storage::ToolsStorage>(),
                                       .protector = locate<support::secrets::SecretProtector>()});
    });
    r.registerLazySingleton<support::rest::TokenSession>([] {
        // The cast pointer shares the one ServiceAuth object, so a token renewed through the HTTP
        // layer is the same one that signOut drops through the pipeline.
        return std::static_pointer_cast<support::rest::TokenSession>(locate<ServiceAuth>());
    });
    r.registerLazySingleton<api::SessionSink>(
        [] { return std::static_pointer_cast<api::SessionSink>(locate<ServiceAuth>()); });
    r.registerLazySingleton<ServiceDevice>(
        [] { return std::make_shared<ServiceDevice>(locate<support::storage::ToolsStorage>()); });
    r.registerLazySingleton<ServicePayloads>(
        [] { return std::make_shared<ServicePayloads>(locate<support::storage::ToolsStorage>()); });
    r.registerLazySingleton<ServiceLink>([] {
        return std::make_shared<ServiceLink>(
            ServiceLink::Collaborators{.payloadsClient = locate<api::PayloadsRestClient>()});
    });
    // The intake holds this service, so it is reached by a call when a connect needs it.
    r.registerLazySingleton<ServiceTerminals>([&r] {
        // The context receiver is chosen once, when this object is built; one registered later is
        // not picked up.
        return std::make_shared<ServiceTerminals>(ServiceTerminals::Collaborators{
            .config = locate<config::Config>(),
            .storage = locate<support::storage::ToolsStorage>(),
            .protector = locate<support::secrets::SecretProtector>(),
            .payloads = locate<ServicePayloads>(),
            .device = locate<ServiceDevice>(),
            .client = locate<api::TerminalsRestClient>(),
            .contextReceiver =
                r.isRegistered<AppContextReceiver>() ? locate<AppContextReceiver>() : nullptr,
            .queueListener = [&r]() -> std::shared_ptr<QueueListener> {
                // Asked at each call, so a listener registered after this service was built is
                // still found, and null means there is none. The captured registry reference must
                // stay valid as long as the callback can run.
                return r.isRegistered<QueueListener>() ? r.get<QueueListener>() : nullptr;
            }});
    });
}

}  // namespace vitrel::app::services
