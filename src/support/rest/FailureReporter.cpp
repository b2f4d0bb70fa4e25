#include "support/rest/FailureReporter.h"

#include "support/registry/ServiceRegistry.h"

namespace vitrel::support::rest {

FailureReporter* failureReporter() {
    try {
        auto& registry = registry::ServiceRegistry::instance();
        if (!registry.isRegistered<FailureReporter>()) return nullptr;
        // Registered as a singleton, so the registry keeps it alive.
        return registry.get<FailureReporter>().get();
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace vitrel::support::rest
