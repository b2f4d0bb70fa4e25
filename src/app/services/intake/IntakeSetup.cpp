/*
 * Registers the intake's services as lazy singletons, whose factories fetch their collaborators
 * from the same registry. The factories hold the registry by reference, so it must outlive them.
 * The event bus, the terminals and the payloads are not registered here and have to be available
 * by the time a service that needs them is made.
 */
#include "app/services/intake/IntakeSetup.h"

#include "app/config/Config.h"
#include "app/services/intake/ServiceAppContext.h"
#include "app/services/link/ServicePayloads.h"
#include "app/services/link/ServiceTerminals.h"
#include "support/events/ToolsEventBus.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::app::services {

using support::registry::ServiceRegistry;

void registerIntakeServices(ServiceRegistry& registry, ServiceRabbitTimings timings) {
    registry.registerLazySingleton<ServiceAppContext>([&registry] {
        return std::make_shared<ServiceAppContext>(registry.get<support::events::ToolsEventBus>());
    });
    // The interface is registered as a cast of the concrete service, so whoever asks for either
    // type shares one context object.
    registry.registerLazySingleton<AppContextReceiver>([&registry] {
        return std::static_pointer_cast<AppContextReceiver>(registry.get<ServiceAppContext>());
    });
    // ServiceTerminals reaches the intake back as QueueListener, but only when it connects, never
    // while it is made, so handing it over here makes no cycle.
    registry.registerLazySingleton<ServiceRabbit>([&registry, timings] {
        std::string caFile;
        // Config is optional: without it the path stays empty, and no get is tried for an
        // unregistered type.
        if (registry.isRegistered<config::Config>())
            caFile = registry.get<config::Config>()->brokerCaFile;
        return std::make_shared<ServiceRabbit>(
            ServiceRabbit::Collaborators{.terminals = registry.get<ServiceTerminals>(),
                                         .payloads = registry.get<ServicePayloads>(),
                                         .context = registry.get<ServiceAppContext>(),
                                         .now = {},
                                         .resubscribe = {},
                                         .brokerCaFile = std::move(caFile)},
            timings);
    });
    // Hands out the same ServiceRabbit under its listener type; making another here would split
    // the connection state between two objects.
    registry.registerLazySingleton<QueueListener>([&registry] {
        return std::static_pointer_cast<QueueListener>(registry.get<ServiceRabbit>());
    });
}

}  // namespace vitrel::app::services
