/*
 * Passes the current context to one callback whenever either of two bus events arrives. The
 * handlers ignore what the event carries and go through refresh(), which looks the context up
 * again in the registry.
 */
#include "ui/shell/ContextFollower.h"

#include "app/branding/design/EventDesignUpdate.h"
#include "app/models/AppContext.h"
#include "app/models/EventAppContextChanged.h"
#include "app/services/intake/ServiceAppContext.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::ui::shell {

using support::registry::ServiceRegistry;

ContextFollower::ContextFollower(Refresh callback) : m_refresh(std::move(callback)) {
    auto& registry = ServiceRegistry::instance();
    // Without a bus both subscriptions stay empty, and only direct refresh() calls reach the
    // callback.
    if (!registry.isRegistered<support::events::ToolsEventBus>()) return;
    auto bus = registry.get<support::events::ToolsEventBus>();
    m_contextSubscription = bus->listen<app::models::EventAppContextChanged>(
        [this](const app::models::EventAppContextChanged&) { refresh(); });
    m_designSubscription = bus->listen<app::branding::EventDesignUpdate>(
        [this](const app::branding::EventDesignUpdate&) { refresh(); });
}

void ContextFollower::refresh() const {
    if (m_refresh) m_refresh(current());
}

const app::models::AppContext* ContextFollower::current() {
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<app::services::ServiceAppContext>()) return nullptr;
    const auto& context = registry.get<app::services::ServiceAppContext>()->context();
    // Gives the address of the context itself, not a copy, so a callback should read it at once
    // rather than keep it.
    return context ? &*context : nullptr;
}

}  // namespace vitrel::ui::shell
