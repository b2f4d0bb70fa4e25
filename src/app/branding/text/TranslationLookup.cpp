/*
 * Turns a key into the text to show by asking three sources in order: the brand's build
 * configuration, the loaded translation table, and the built-in default. The first two come from
 * the service registry and may be absent, while the last is always there, so toString has an
 * answer for each declared key. The upper-case helpers build on that result and on the current
 * design.
 */
#include "app/branding/text/TranslationLookup.h"

#include <QString>
#include <optional>

#include "app/branding/design/BuildConfig.h"
#include "app/branding/design/DesignConfig.h"
#include "app/branding/design/ServiceMirvelBuildConfig.h"
#include "app/branding/design/ServiceMirvelDesign.h"
#include "app/branding/text/Translate.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::app::branding {

namespace {

using support::registry::ServiceRegistry;

// A service that is not registered (tests, tools, early start-up) gives no answer, like a
// build configuration that has not been loaded yet.
std::optional<std::string> brandOverride(const std::string& name) {
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<ServiceMirvelBuildConfig>()) return std::nullopt;
    auto text = registry.get<ServiceMirvelBuildConfig>()->getBuildConfig().getTranslate(name);
    // An empty override counts as none; otherwise it would win in toString and blank out the
    // table's text.
    if (text && text->empty()) return std::nullopt;
    return text;
}

std::optional<std::string> tableText(const std::string& name) {
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<Translate>()) return std::nullopt;
    return registry.get<Translate>()->getTranslate(name);
}

}  // namespace

// Nothing is cached: each call asks the registry again, so a configuration or table loaded later
// takes effect on the next call.
std::string toString(AppTranslates key) {
    const std::string name(keyName(key));
    if (auto text = brandOverride(name)) return std::move(*text);
    if (auto text = tableText(name)) return std::move(*text);
    return std::string(defaultText(key));
}

bool isDefaultUpperCase() {
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<ServiceMirvelDesign>())
        return ServiceMirvelDesign::defaultDesignConfig().isDefaultUpperCase();
    return registry.get<ServiceMirvelDesign>()->designConfig().isDefaultUpperCase();
}

std::string toUpperCase(std::string_view text) {
    // Goes through QString because Cyrillic letters take several bytes in UTF-8 and cannot be
    // raised byte by byte. The result may differ in length from the input.
    const QByteArray upper =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUpper().toUtf8();
    return std::string(upper.constData(), static_cast<std::size_t>(upper.size()));
}

std::string toUpperCaseIfDefault(AppTranslates key) {
    return toUpperCaseIfDefault(std::string_view(toString(key)));
}

std::string toUpperCaseIfDefault(std::string_view text) {
    return isDefaultUpperCase() ? toUpperCase(text) : std::string(text);
}

}  // namespace vitrel::app::branding
