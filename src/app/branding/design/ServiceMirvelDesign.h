#pragma once
// Holder of the current design. It rebuilds the design whenever the build configuration
// changes or the debug screen switches the preset or the colour theme: layers of design
// configurations, per-language overrides, the built-in light or dark palette, then the colour
// and font overrides of the active preset. Screens ask for values per preset with configSwitch
// and textSwitch and never read the sections directly.

#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/branding/design/DesignConfig.h"
#include "app/branding/design/DesignConfigBasic.h"
#include "app/branding/design/DesignConfigClassic.h"
#include "app/branding/design/DesignConfigModern.h"
#include "app/branding/design/EventDesignUpdate.h"
#include "support/format/Json.h"
#include "support/registry/ServiceRegistry.h"

namespace vitrel::app::branding {

class ServiceMirvelDesign {
public:
    /// Preferences key of the debug switch "use the built-in default design".
    static constexpr const char* keyUseDefaultConfig = "ServiceMirvelDebug.keyUseDefaultConfig";

    /// Starts with the built-in default design.
    ServiceMirvelDesign();

    /// "preset" "basic" and three empty sections; nothing else.
    static const DesignConfig& defaultDesignConfig();

    /// The current design.
    const DesignConfig& designConfig() const { return m_design; }

    /// Rebuilds the current design from the build configuration of the registry (defaults when
    /// none is registered or loaded). Throws JsonFormatError when the layered design cannot be
    /// read; the current design is then unchanged. Posts no event.
    void onBuildConfigUpdate();
    /// The layering of the overrides, the brand layer, the localization's design, the build
    /// configuration's design and the default design, then per-language overrides, palette and
    /// the active preset's colour and font overrides.
    DesignConfig createDesignConfig(const std::optional<DesignConfig>& brand) const;
    /// Each section filled from the palette of the configuration's theme and completed.
    static DesignConfig applyColorTheme(const DesignConfig& config);
    /// Shallow layering: the first object that has a top-level key gives its value.
    static support::format::Json _mergeMaps(const std::vector<support::format::Json>& layers);

    /// Preset override ("basic", "classic", "modern" or none): store, rebuild, post
    /// EventDesignUpdate.
    void setDesignConfigType(std::optional<std::string> preset);
    /// Colour-theme override ("light", "dark" or none): store, rebuild, post EventDesignUpdate.
    void setDesignConfigColor(std::optional<std::string> theme);
    const std::optional<std::string>& designConfigType() const { return m_presetOverride; }
    const std::optional<std::string>& designConfigColor() const { return m_themeOverride; }

    /// The font factor of the display scale (1.0 until one is installed).
    void setFontFactor(std::function<double()> factor) { m_fontFactor = std::move(factor); }
    double fontFactor() const { return m_fontFactor ? m_fontFactor() : 1.0; }

    /// The complete records of the current design's sections.
    const DesignConfigBasic& basic() const { return m_completeBasic; }
    const DesignConfigClassic& classic() const { return m_completeClassic; }
    const DesignConfigModern& modern() const { return m_completeModern; }

    /// Calls one of the three functions with the complete record of the active preset: classic
    /// when isClassic, else modern when isModern, else basic.
    template <class FB, class FC, class FM>
    requires std::invocable<FB, const DesignConfigBasic&>
    auto configSwitch(FB&& forBasic, FC&& forClassic, FM&& forModern) const
        -> decltype(forBasic(std::declval<const DesignConfigBasic&>())) {
        if (m_design.isClassic()) return forClassic(m_completeClassic);
        if (m_design.isModern()) return forModern(m_completeModern);
        return forBasic(m_completeBasic);
    }
    /// The style chosen by configSwitch, its font size (14 when it has none) times the font
    /// factor.
    template <class FB, class FC, class FM>
    requires std::invocable<FB, const DesignConfigBasic&> TextStyle textSwitch(FB&& forBasic,
                                                                               FC&& forClassic,
                                                                               FM&& forModern)
    const {
        return scaled(configSwitch(std::forward<FB>(forBasic), std::forward<FC>(forClassic),
                                   std::forward<FM>(forModern)));
    }
    /// textSwitch by role key per preset (for the QML design lookups).
    TextStyle textSwitch(std::string_view basicKey, std::string_view classicKey,
                         std::string_view modernKey) const;
    /// configSwitch of a colour role key per preset; none when the role is not a colour.
    std::optional<std::uint32_t> colorSwitch(std::string_view basicKey, std::string_view classicKey,
                                             std::string_view modernKey) const;
    TextStyle scaled(const TextStyle& style) const;

    bool isBasic() const { return m_design.isBasic(); }
    bool isClassic() const { return m_design.isClassic(); }
    bool isModern() const { return m_design.isModern(); }
    /// The design's "color_theme"; otherwise basic light, classic dark, modern light.
    ColorTheme getColorTheme() const;
    bool isDark() const { return getColorTheme() == ColorTheme::dark; }
    bool isLight() const { return getColorTheme() == ColorTheme::light; }
    /// 1.0 basic, 1.5 classic, 2.0 modern.
    double dividerSize() const;

private:
    void setDesign(DesignConfig design);
    bool useDefaultConfig() const;
    void postDesignUpdate() const;

    DesignConfig m_design;
    DesignConfigBasic m_completeBasic;
    DesignConfigClassic m_completeClassic;
    DesignConfigModern m_completeModern;
    std::optional<std::string> m_presetOverride;
    std::optional<std::string> m_themeOverride;
    std::function<double()> m_fontFactor;
};

/// The switch functions for screens: they read the registry's design service at every call, so a
/// rebuild takes effect at the next screen build.
template <class FB, class FC, class FM>
auto configSwitch(FB&& forBasic, FC&& forClassic, FM&& forModern) {
    return support::registry::locate<ServiceMirvelDesign>()->configSwitch(
        std::forward<FB>(forBasic), std::forward<FC>(forClassic), std::forward<FM>(forModern));
}

template <class FB, class FC, class FM>
TextStyle textSwitch(FB&& forBasic, FC&& forClassic, FM&& forModern) {
    return support::registry::locate<ServiceMirvelDesign>()->textSwitch(
        std::forward<FB>(forBasic), std::forward<FC>(forClassic), std::forward<FM>(forModern));
}

}  // namespace vitrel::app::branding
