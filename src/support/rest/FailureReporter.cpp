#include "support/rest/FailureReporter.h"

#include "support/registry/ServiceRegistry.h"

namespace vitrel::support::rest {

std::shared_ptr<FailureReporter> failureReporter() {
    try {
        auto& registry = registry::ServiceRegistry::instance();
        if (!registry.isRegistered<FailureReporter>()) return nullptr;
        return registry.get<FailureReporter>();
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace vitrel::support::rest
