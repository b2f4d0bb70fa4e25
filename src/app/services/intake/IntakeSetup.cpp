#include "app/services/intake/IntakeSetup.h"

#include "app/services/intake/ServiceAppContext.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::app::services {

using support::registry::ServiceRegistry;

void registerIntakeServices(ServiceRegistry& registry, ServiceRabbitTimings timings) {
    registry.registerLazySingleton<ServiceAppContext>(
        [] { return std::make_shared<ServiceAppContext>(); });
    registry.registerLazySingleton<AppContextReceiver>([&registry] {
        return std::static_pointer_cast<AppContextReceiver>(registry.get<ServiceAppContext>());
    });
    registry.registerLazySingleton<ServiceRabbit>(
        [timings] { return std::make_shared<ServiceRabbit>(timings); });
    registry.registerLazySingleton<QueueListener>([&registry] {
        return std::static_pointer_cast<QueueListener>(registry.get<ServiceRabbit>());
    });
}

}  // namespace vitrel::app::services
