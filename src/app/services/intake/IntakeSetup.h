#pragma once
// Registration of the message intake in the service registry, as lazily created singletons:
// ServiceAppContext (also as the terminal link's AppContextReceiver) and ServiceRabbit (also as
// its QueueListener). The services reach ServiceTerminals, ServicePayloads, the event bus and
// the error reporter through the registry when they need them.

#include "app/services/intake/ServiceRabbit.h"

namespace vitrel::support::registry {
class ServiceRegistry;
}

namespace vitrel::app::services {

void registerIntakeServices(support::registry::ServiceRegistry& registry,
                            ServiceRabbitTimings timings = {});

}  // namespace vitrel::app::services
