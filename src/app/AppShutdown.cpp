/*
 * Awaits the queue service's shutdown, or finishes at once when that service is not registered.
 */
#include "app/AppShutdown.h"

#include "app/services/intake/ServiceRabbit.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::app {

QCoro::Task<> stopServices() {
    auto& registry = support::registry::ServiceRegistry::instance();
    if (!registry.isRegistered<services::ServiceRabbit>()) co_return;
    // The local shared pointer keeps the service alive while its shutdown is suspended.
    const auto rabbit = registry.get<services::ServiceRabbit>();
    co_await rabbit->shutdown();
}

}  // namespace vitrel::app
