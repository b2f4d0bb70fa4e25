#include "ui/greeting/WidgetAnonymModel.h"

#include <QColor>

#include "app/branding/design/EventDesignUpdate.h"
#include "app/models/EventAppContextChanged.h"
#include "app/services/intake/ServiceAppContext.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::ui::greeting {

using support::registry::ServiceRegistry;

WidgetAnonymModel::WidgetAnonymModel(QObject* parent) : QObject(parent) {
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<support::events::ToolsEventBus>()) {
        auto bus = registry.get<support::events::ToolsEventBus>();
        m_contextSubscription = bus->listen<app::models::EventAppContextChanged>(
            [this](const app::models::EventAppContextChanged&) { refresh(); });
        m_designSubscription = bus->listen<app::branding::EventDesignUpdate>(
            [this](const app::branding::EventDesignUpdate&) { refresh(); });
    }
    refresh();
}

void WidgetAnonymModel::refresh() {
    AnonymCard next;
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<app::services::ServiceAppContext>()) {
        const auto& context = registry.get<app::services::ServiceAppContext>()->context();
        next = AnonymCard::of(context ? &*context : nullptr);
    }
    if (next == m_card) return;
    m_card = std::move(next);
    Q_EMIT changed();
}

QString WidgetAnonymModel::styledInvitation(const QColor& digitColor,
                                            const QColor& textColor) const {
    return styledRuns(m_card.invitationRuns, digitColor.name(QColor::HexArgb),
                      textColor.name(QColor::HexArgb));
}

}  // namespace vitrel::ui::greeting
