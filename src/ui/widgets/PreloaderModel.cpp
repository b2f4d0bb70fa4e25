/*
 * Keeps the indicator's current kind and picture for QML. The constructor subscribes to design
 * updates when the event bus is registered, then refreshes once, so the first values don't wait
 * for an event. Each refresh reads the design, lets PreloaderChoice decide and announces only a
 * changed result.
 */
#include "ui/widgets/PreloaderModel.h"

#include "app/branding/design/ServiceMirvelDesign.h"
#include "support/events/ToolsEventBus.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/widgets/BundleAssets.h"
#include "ui/widgets/PreloaderChoice.h"

namespace vitrel::ui::widgets {

using support::registry::ServiceRegistry;

PreloaderModel::PreloaderModel(QObject* parent) : QObject(parent) {
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<support::events::ToolsEventBus>()) {
        auto bus = registry.get<support::events::ToolsEventBus>();
        m_subscription = bus->listen<app::branding::EventDesignUpdate>(
            [this](const app::branding::EventDesignUpdate&) { refresh(); });
    }
    refresh();
}

PreloaderModel::~PreloaderModel() {}

void PreloaderModel::refresh() {
    std::optional<std::string> file;
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<app::branding::ServiceMirvelDesign>())
        file = registry.get<app::branding::ServiceMirvelDesign>()->designConfig().text(
            "preloader_file");
    // Without a registered design service the file stays absent, which yields the dots.
    const auto choice = PreloaderChoice::choose(file, &BundleAssets::exists);
    // The cast goes by number, so both Kind enums must keep the same enumerators in the same
    // order.
    const Kind kind = static_cast<Kind>(choice.kind);
    const QUrl source = choice.assetPath.empty() ? QUrl() : BundleAssets::url(choice.assetPath);
    if (kind == m_kind && source == m_source) return;
    m_kind = kind;
    m_source = source;
    Q_EMIT choiceChanged();
}

}  // namespace vitrel::ui::widgets
