/*
 * Computes the design in force and answers style questions from it. A rebuild starts in
 * onBuildConfigUpdate: createDesignConfig merges JSON layers by priority, applies the language
 * overrides, fills gaps from the colour theme's palette and adds the font and colour styles, then
 * setDesign stores the result with a complete copy of each preset section. The preset and theme
 * setters store an override, run the same rebuild and post an event afterwards. The build
 * configuration is looked up in the registry during the rebuild, so it must be current before the
 * rebuild is called.
 */
#include "app/branding/design/ServiceMirvelDesign.h"

#include "app/branding/design/ServiceMirvelBaseUrl.h"
#include "app/branding/design/ServiceMirvelBuildConfig.h"
#include "support/events/ToolsEventBus.h"
#include "support/logging/Log.h"
#include "support/registry/ServiceRegistry.h"
#include "support/storage/ToolsStorage.h"

namespace vitrel::app::branding {

using support::format::Json;
using support::logging::TaggedLogger;
using support::registry::ServiceRegistry;

namespace {

constexpr std::string_view kTagUpdate = "[ServiceMirvelDesign.onBuildConfigUpdate]";
constexpr std::string_view kTagCreate = "[ServiceMirvelDesign.createDesignConfig]";
constexpr std::array<std::string_view, 3> kSectionKeys = {
    "design_config_basic", "design_config_classic", "design_config_modern"};

// The member under a key when it is an object, else an empty object.
const Json& objectAt(const Json& json, std::string_view key) {
    // Static, because the function returns a reference and a local object would be gone by then.
    // It also lets lookups be nested without checks: a missing section gives an empty object,
    // whose members are empty objects in turn.
    static const Json empty = Json::object();
    if (!json.is_object()) return empty;
    auto it = json.find(key);
    return (it != json.end() && it->is_object()) ? *it : empty;
}

}  // namespace

// Uses the built-in defaults and no registry service, so the object has a design before the first
// rebuild.
ServiceMirvelDesign::ServiceMirvelDesign() {
    setDesign(defaultDesignConfig());
}

// Serves as the starting design and as the last layer of each merge, where it supplies the preset
// "basic" if no other layer names one.
const DesignConfig& ServiceMirvelDesign::defaultDesignConfig() {
    static const DesignConfig config =
        DesignConfig()
            .copyWithJson(Json{{"preset", "basic"}})
            .copyWith(DesignConfigBasicOptional(), DesignConfigClassicOptional(),
                      DesignConfigModernOptional());
    return config;
}

// The first layer that has a key wins: {"a":1} and {"a":2,"b":3} give {"a":1,"b":3}. The merge is
// shallow, so a section in an early layer hides the whole section of a later one. A key holding
// null counts as present and also blocks later layers, while a layer that is not an object is
// skipped.
Json ServiceMirvelDesign::_mergeMaps(const std::vector<Json>& layers) {
    Json result = Json::object();
    for (const Json& layer : layers) {
        if (!layer.is_object()) continue;
        for (const auto& [key, value] : layer.items())
            if (!result.contains(key)) result[key] = value;
    }
    return result;
}

void ServiceMirvelDesign::onBuildConfigUpdate() {
    TaggedLogger::info(kTagUpdate, "вызван");
    const Localization localization = ServiceMirvelBaseUrl().getLocalization();
    std::optional<DesignConfig> brand;
    // A brand's design counts only when there is exactly one brand; with none or several, the
    // brand layer stays empty.
    if (localization.brands.size() == 1) brand = localization.brands.front().designConfig;
    // The new design is finished before it is stored, so an error in createDesignConfig leaves the
    // current one in use.
    setDesign(createDesignConfig(brand));
    TaggedLogger::info(kTagUpdate, "результат " + m_design.toJson().dump());
}

// Layers are pushed from highest to lowest priority: overrides, brand, localization, general
// configuration, defaults. With a theme override "dark" and a general configuration that sets
// theme "light" and preset "modern", the result is dark and modern.
DesignConfig ServiceMirvelDesign::createDesignConfig(
    const std::optional<DesignConfig>& brand) const {
    TaggedLogger::info(kTagCreate, "вызван");

    Json overrides = Json::object();
    if (m_themeOverride) overrides["color_theme"] = *m_themeOverride;
    if (m_presetOverride) overrides["preset"] = *m_presetOverride;

    std::vector<Json> layers;
    layers.reserve(5);
    layers.push_back(std::move(overrides));
    // The default switch drops the brand, localization and general layers, but the overrides still
    // come first.
    if (useDefaultConfig()) {
        layers.push_back(defaultDesignConfig().toJson());
    } else {
        layers.push_back(brand ? brand->toJson() : Json::object());
        layers.push_back(ServiceMirvelBaseUrl().getLocalization().designConfig.toJson());
        auto& registry = ServiceRegistry::instance();
        if (registry.isRegistered<ServiceMirvelBuildConfig>())
            layers.push_back(registry.get<ServiceMirvelBuildConfig>()
                                 ->getBuildConfig()
                                 .generalConfig.designConfig.toJson());
        // Stays last, so it only fills keys that no other layer has.
        layers.push_back(defaultDesignConfig().toJson());
    }
    // Values are copied into the merged object, so later edits never reach a layer.
    Json merged = _mergeMaps(layers);

    TaggedLogger::info(kTagCreate, "languageCode[ru]");
    for (std::string_view sectionKey : kSectionKeys) {
        // A copy, because the loop writes into the same section this object was found in.
        const Json languageOverrides =
            objectAt(objectAt(objectAt(merged, sectionKey), "languages"), "ru");
        TaggedLogger::info(kTagCreate, "overrides[" + languageOverrides.dump() + "]");
        auto section = merged.find(sectionKey);
        // Moves the language's values over the section's own:
        // {"title":"A","languages":{"ru":{"title":"B"}}} ends with title "B". A key the section
        // lacks is added, and the log then shows its old value as null.
        for (const auto& [key, value] : languageOverrides.items()) {
            Json current;
            if (section != merged.end() && section->is_object() && section->contains(key))
                current = (*section)[key];
            TaggedLogger::info(kTagCreate, "Замена key[" + key + "]     [" + current.dump() +
                                               "] -> [" + value.dump() + "]");
            if (section != merged.end() && section->is_object()) (*section)[key] = value;
        }
    }

    // The palette goes in after the language overrides, so a colour set for the language is kept
    // and only gaps are filled.
    DesignConfig result = applyColorTheme(DesignConfig::fromJson(merged));
    // Only the section of the active preset receives the shared font and colour styles, and this
    // happens after its gaps were filled by the palette.
    if (result.isBasic() && result.designConfigBasic()) {
        result = result.copyWith(result.designConfigBasic()
                                     ->copyWithFontStyle(result.fontStyles())
                                     .copyWithColorStyle(result.colorStyles()),
                                 std::nullopt, std::nullopt);
    } else if (result.isClassic() && result.designConfigClassic()) {
        result = result.copyWith(std::nullopt,
                                 result.designConfigClassic()
                                     ->copyWithFontStyle(result.fontStyles())
                                     .copyWithColorStyle(result.colorStyles()),
                                 std::nullopt);
    } else if (result.isModern() && result.designConfigModern()) {
        result = result.copyWith(std::nullopt, std::nullopt,
                                 result.designConfigModern()
                                     ->copyWithFontStyle(result.fontStyles())
                                     .copyWithColorStyle(result.colorStyles()));
    }
    TaggedLogger::info(kTagCreate, "результат " + result.toJson().dump());
    return result;
}

namespace {

// The section comes first in the merge, so its own values win and the palette supplies the rest.
// With no section, the result is the palette alone. The merged JSON is read back as the optional
// type before the complete one is built from it.
template <class Optional, class Complete>
Complete themed(const std::optional<Optional>& section, const Optional& palette) {
    Json merged = ServiceMirvelDesign::_mergeMaps(
        {section ? section->toJson() : Json::object(), palette.toJson()});
    return Complete::fromOptional(Optional::fromJson(merged));
}

}  // namespace

DesignConfig ServiceMirvelDesign::applyColorTheme(const DesignConfig& config) {
    // The theme may be unset, and an empty optional equals neither dark nor light. Unset therefore
    // gives light for basic and modern but dark for classic, and getColorTheme() has to follow the
    // same rule.
    const auto theme = config.colorTheme();
    const bool basicDark = theme == ColorTheme::dark;
    const bool classicDark = theme != ColorTheme::light;  // classic is dark unless told light
    const bool modernDark = theme == ColorTheme::dark;
    return config.copyWith(
        themed<DesignConfigBasicOptional, DesignConfigBasic>(
            config.designConfigBasic(),
            basicDark ? DesignConfigBasicOptional::dark() : DesignConfigBasicOptional::light()),
        themed<DesignConfigClassicOptional, DesignConfigClassic>(
            config.designConfigClassic(), classicDark ? DesignConfigClassicOptional::dark()
                                                      : DesignConfigClassicOptional::light()),
        themed<DesignConfigModernOptional, DesignConfigModern>(
            config.designConfigModern(),
            modernDark ? DesignConfigModernOptional::dark() : DesignConfigModernOptional::light()));
}

void ServiceMirvelDesign::setDesign(DesignConfig design) {
    // The three complete sections are built before any member changes, so an error here leaves the
    // old design whole. They also have to be read from the argument before it is moved into
    // m_design.
    DesignConfigBasic basic = DesignConfigBasic::fromOptional(
        design.designConfigBasic().value_or(DesignConfigBasicOptional()));
    DesignConfigClassic classic = DesignConfigClassic::fromOptional(
        design.designConfigClassic().value_or(DesignConfigClassicOptional()));
    DesignConfigModern modern = DesignConfigModern::fromOptional(
        design.designConfigModern().value_or(DesignConfigModernOptional()));
    m_design = std::move(design);
    m_completeBasic = std::move(basic);
    m_completeClassic = std::move(classic);
    m_completeModern = std::move(modern);
}

// The override is set first because createDesignConfig reads it during the rebuild, and it is put
// back if the rebuild throws. An empty optional removes the override, and the preset then comes
// from the other layers.
void ServiceMirvelDesign::setDesignConfigType(std::optional<std::string> preset) {
    auto previous = std::exchange(m_presetOverride, std::move(preset));
    try {
        onBuildConfigUpdate();
    } catch (...) {
        m_presetOverride = std::move(previous);
        throw;
    }
    // Posted outside the try and after the rebuild, so listeners that read the design get the new
    // one.
    postDesignUpdate();
}

// Works like setDesignConfigType, but for the colour theme; the preset override stays in force.
void ServiceMirvelDesign::setDesignConfigColor(std::optional<std::string> theme) {
    auto previous = std::exchange(m_themeOverride, std::move(theme));
    try {
        onBuildConfigUpdate();
    } catch (...) {
        m_themeOverride = std::move(previous);
        throw;
    }
    postDesignUpdate();
}

// A missing or closed storage counts as "off", and isOpen() is tested first so that a closed one
// is not read. The value is read on each rebuild, so a change shows only after the next one.
bool ServiceMirvelDesign::useDefaultConfig() const {
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<support::storage::ToolsStorage>()) return false;
    auto storage = registry.get<support::storage::ToolsStorage>();
    return storage->isOpen() && storage->getBool(keyUseDefaultConfig, false);
}

// Does nothing without a registered bus. Only the two override setters call it; a rebuild through
// onBuildConfigUpdate alone posts nothing.
void ServiceMirvelDesign::postDesignUpdate() const {
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<support::events::ToolsEventBus>())
        registry.get<support::events::ToolsEventBus>()->post(EventDesignUpdate());
}

// A style without a size counts as 14, so the result has a size in either case: with a factor of
// 1.5, an unset size gives 21 and a size of 20 gives 30.
TextStyle ServiceMirvelDesign::scaled(const TextStyle& style) const {
    return style.withFontSize(style.fontSize.value_or(14.0) * fontFactor());
}

TextStyle ServiceMirvelDesign::textSwitch(std::string_view basicKey, std::string_view classicKey,
                                          std::string_view modernKey) const {
    // A key the section does not know gives an empty style, not an error.
    const auto pick = [](const DesignConfigSection& section, std::string_view key) {
        return section.style(key).value_or(TextStyle());
    };
    return textSwitch([&](const DesignConfigBasic& s) { return pick(s, basicKey); },
                      [&](const DesignConfigClassic& s) { return pick(s, classicKey); },
                      [&](const DesignConfigModern& s) { return pick(s, modernKey); });
}

// Unlike textSwitch, no substitute is put in for a missing colour, so the caller has to handle an
// empty result.
std::optional<std::uint32_t> ServiceMirvelDesign::colorSwitch(std::string_view basicKey,
                                                              std::string_view classicKey,
                                                              std::string_view modernKey) const {
    return configSwitch([&](const DesignConfigBasic& s) { return s.color(basicKey); },
                        [&](const DesignConfigClassic& s) { return s.color(classicKey); },
                        [&](const DesignConfigModern& s) { return s.color(modernKey); });
}

// An explicit theme wins. The fallback repeats the choice applyColorTheme makes for an unset
// theme, so the answer matches the palette in use.
ColorTheme ServiceMirvelDesign::getColorTheme() const {
    if (m_design.colorTheme()) return *m_design.colorTheme();
    return m_design.isClassic() ? ColorTheme::dark : ColorTheme::light;
}

// The widths depend on the preset alone and are not read from the configuration.
double ServiceMirvelDesign::dividerSize() const {
    return configSwitch([](const DesignConfigBasic&) { return 1.0; },
                        [](const DesignConfigClassic&) { return 1.5; },
                        [](const DesignConfigModern&) { return 2.0; });
}

}  // namespace vitrel::app::branding
