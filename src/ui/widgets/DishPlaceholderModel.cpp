#include "ui/widgets/DishPlaceholderModel.h"

#include "app/branding/design/ServiceMirvelDesign.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/shell/UiPaths.h"
#include "ui/widgets/BundleAssets.h"

namespace vitrel::ui::widgets {

DishPlaceholderModel::DishPlaceholderModel(QObject* parent) : QObject(parent) {
    auto& registry = support::registry::ServiceRegistry::instance();
    std::optional<std::string> placeholder;
    if (registry.isRegistered<app::branding::ServiceMirvelDesign>())
        placeholder = registry.get<app::branding::ServiceMirvelDesign>()->designConfig().text(
            "dish_placeholder");
    if (placeholder && !placeholder->empty()) {
        const auto slash = placeholder->rfind('/');
        const std::string name =
            slash == std::string::npos ? *placeholder : placeholder->substr(slash + 1);
        m_source = BundleAssets::url("assets/images/" + name);
        m_fromDesign = true;
        return;
    }
    m_source = shell::uiUrl(QStringLiteral("widgets/icons/dish_stub.svg"));
}

}  // namespace vitrel::ui::widgets
