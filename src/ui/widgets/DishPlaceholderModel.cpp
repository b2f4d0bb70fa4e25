#include "ui/widgets/DishPlaceholderModel.h"

#include "app/branding/design/MirvelTools.h"
#include "app/branding/design/ServiceMirvelBuildConfig.h"
#include "app/branding/design/ServiceMirvelDesign.h"
#include "support/events/ToolsEventBus.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/shell/EngineAddresses.h"
#include "ui/shell/UiPaths.h"
#include "ui/widgets/BundleAssets.h"

namespace vitrel::ui::widgets {

using support::registry::ServiceRegistry;

DishPlaceholderModel::DishPlaceholderModel(QObject* parent) : QObject(parent) {
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<support::events::ToolsEventBus>()) {
        auto bus = registry.get<support::events::ToolsEventBus>();
        // Held weakly, so the model doesn't prolong the bus's life and the destructor can tell
        // whether it still exists.
        m_bus = bus;
        m_subscription = bus->subscribe<app::branding::EventDesignUpdate>(
            [this](const app::branding::EventDesignUpdate&) { refresh(); });
    }
    // Runs without a bus too, so `source` is set from the start.
    refresh();
}

DishPlaceholderModel::~DishPlaceholderModel() {
    // The handler captures `this` and mustn't outlive the model.
    if (auto bus = m_bus.lock()) bus->unsubscribe(m_subscription);
}

QUrl DishPlaceholderModel::sourceFor(const std::optional<std::string>& placeholder) {
    if (!placeholder || placeholder->empty())
        return shell::uiUrl(QStringLiteral("widgets/icons/dish_stub.svg"));
    using app::branding::ServiceMirvelBuildConfig;
    if (ServiceMirvelBuildConfig::useDebugUrl()) {
        // The debug source's pictures live on the configuration backend's host.
        const QUrl debug(QString::fromStdString(ServiceMirvelBuildConfig::debugUrl()));
        // A debug address without a host can't complete a link, so the bundle is used instead.
        if (!debug.host().isEmpty()) {
            return shell::EngineAddresses::allow(
                QUrl(QString::fromStdString(app::branding::useGlobalLinkIfNeed(
                    *placeholder, "https://" + debug.host().toStdString()))));
        }
    }
    // Only the last path segment counts in the bundle: "pics/dish.png" becomes
    // "assets/images/dish.png".
    const auto slash = placeholder->rfind('/');
    const std::string name =
        slash == std::string::npos ? *placeholder : placeholder->substr(slash + 1);
    return BundleAssets::url("assets/images/" + name);
}

void DishPlaceholderModel::refresh() {
    std::optional<std::string> placeholder;
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<app::branding::ServiceMirvelDesign>())
        placeholder = registry.get<app::branding::ServiceMirvelDesign>()->designConfig().text(
            "dish_placeholder");
    // Tells whether the design names a picture, not whether it was found: with a name set,
    // `source` may be empty while this is true.
    const bool fromDesign = placeholder && !placeholder->empty();
    const QUrl source = sourceFor(placeholder);
    // isSvg is derived from the source, so this check covers all three properties.
    if (source == m_source && fromDesign == m_fromDesign) return;
    m_source = source;
    m_fromDesign = fromDesign;
    Q_EMIT changed();
}

}  // namespace vitrel::ui::widgets
