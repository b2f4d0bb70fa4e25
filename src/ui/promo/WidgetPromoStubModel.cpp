/*
 * Works out which placeholder picture applies and announces it only when the address differs.
 * Construction subscribes to design updates if an event bus is registered, then reads the design
 * once. refresh() gathers the placeholder and preset name, and the static sourceFor() turns them
 * into an address without touching the object's state.
 */
#include "ui/promo/WidgetPromoStubModel.h"

#include "app/branding/design/EventDesignUpdate.h"
#include "app/branding/design/MirvelTools.h"
#include "app/branding/design/ServiceMirvelBuildConfig.h"
#include "app/branding/design/ServiceMirvelDesign.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/shell/EngineAddresses.h"
#include "ui/widgets/BundleAssets.h"

namespace vitrel::ui::promo {

using support::registry::ServiceRegistry;

WidgetPromoStubModel::WidgetPromoStubModel(QObject* parent) : QObject(parent) {
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<support::events::ToolsEventBus>()) {
        m_subscription = registry.get<support::events::ToolsEventBus>()
                             ->listen<app::branding::EventDesignUpdate>(
                                 [this](const app::branding::EventDesignUpdate&) { refresh(); });
    }
    refresh();
}

QUrl WidgetPromoStubModel::sourceFor(const std::optional<std::string>& placeholder,
                                     const std::string& preset) {
    if (!placeholder || placeholder->empty())
        return widgets::BundleAssets::url("assets/" + preset + "/image_promo.png");
    using app::branding::ServiceMirvelBuildConfig;
    // A debug address without a host falls through to the bundled picture below.
    if (ServiceMirvelBuildConfig::useDebugUrl()) {
        const QUrl debug(QString::fromStdString(ServiceMirvelBuildConfig::debugUrl()));
        if (!debug.host().isEmpty()) {
            return shell::EngineAddresses::allow(
                QUrl(QString::fromStdString(app::branding::useGlobalLinkIfNeed(
                    *placeholder, "https://" + debug.host().toStdString()))));
        }
    }
    // Only the part after the last slash names the bundled picture: "img/promo/stub.svg" gives
    // "assets/images/stub.svg", and a value without a slash is used whole.
    const auto slash = placeholder->rfind('/');
    const std::string name =
        slash == std::string::npos ? *placeholder : placeholder->substr(slash + 1);
    return widgets::BundleAssets::url("assets/images/" + name);
}

void WidgetPromoStubModel::refresh() {
    std::optional<std::string> placeholder;
    std::string preset = "basic";
    auto& registry = ServiceRegistry::instance();
    // Without a registered design, the basic preset's own picture is chosen.
    if (registry.isRegistered<app::branding::ServiceMirvelDesign>()) {
        const auto design = registry.get<app::branding::ServiceMirvelDesign>();
        placeholder = design->designConfig().text("promotion_banner_placeholder");
        preset = design->isClassic() ? "classic" : design->isModern() ? "modern" : "basic";
    }
    const QUrl source = sourceFor(placeholder, preset);
    // Design updates that leave the picture as it was end here, so bindings are not re-evaluated
    // for nothing.
    if (source == m_source) return;
    m_source = source;
    Q_EMIT changed();
}

}  // namespace vitrel::ui::promo
