/*
 * Fills two QML models for the greeting area by one pattern: build a fresh value, compare it with
 * the held one, and emit changed() only when they differ. The client card is rebuilt from the
 * context its follower passes in, the placeholder picture when a design update arrives on the
 * event bus.
 */
#include "ui/greeting/WidgetClientModel.h"

#include "app/branding/design/EventDesignUpdate.h"
#include "app/models/AppContext.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::ui::greeting {

using support::registry::ServiceRegistry;

WidgetClientModel::WidgetClientModel(QObject* parent)
    : QObject(parent),
      m_follower([this](const app::models::AppContext* context) { show(context); }) {
    refresh();
}

void WidgetClientModel::show(const app::models::AppContext* context) {
    ClientCard next = ClientCard::of(context && context->order() ? &*context->order() : nullptr);
    if (next == m_card) return;
    m_card = std::move(next);
    Q_EMIT changed();
}

WidgetProfileImageModel::WidgetProfileImageModel(QObject* parent) : QObject(parent) {
    auto& registry = ServiceRegistry::instance();
    // Without a registered bus the placeholder is still read once below; after that it changes
    // only through refresh().
    if (registry.isRegistered<support::events::ToolsEventBus>()) {
        m_designSubscription =
            registry.get<support::events::ToolsEventBus>()
                ->listen<app::branding::EventDesignUpdate>(
                    [this](const app::branding::EventDesignUpdate&) { refresh(); });
    }
    refresh();
}

void WidgetProfileImageModel::refresh() {
    ProfilePlaceholder next = ProfilePlaceholder::current();
    if (next == m_placeholder) return;
    m_placeholder = std::move(next);
    Q_EMIT changed();
}

}  // namespace vitrel::ui::greeting
