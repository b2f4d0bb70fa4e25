/*
 * Builds classic sections that may have gaps, from JSON, a built-in palette or overrides, by
 * handing the classic preset to the shared section code and wrapping what it returns.
 */
#include "app/branding/design/DesignConfigClassicOptional.h"

namespace vitrel::app::branding {

using support::format::Json;

DesignConfigClassicOptional::DesignConfigClassicOptional()
    : DesignConfigSection(DesignPreset::classic) {}

DesignConfigClassicOptional::DesignConfigClassicOptional(DesignConfigSection section)
    : DesignConfigSection(std::move(section)) {}

DesignConfigClassicOptional DesignConfigClassicOptional::fromJson(const Json& json) {
    return DesignConfigClassicOptional(read(DesignPreset::classic, json));
}

DesignConfigClassicOptional DesignConfigClassicOptional::light() {
    // The light palette is not the default record: basic_1 is 0xFF080808 here and 0xFFF8F8F8
    // there.
    return DesignConfigClassicOptional(palette(DesignPreset::classic, ColorTheme::light));
}

DesignConfigClassicOptional DesignConfigClassicOptional::dark() {
    return DesignConfigClassicOptional(palette(DesignPreset::classic, ColorTheme::dark));
}

DesignConfigClassicOptional DesignConfigClassicOptional::copyWithColorStyle(
    const std::optional<ColorStyles>& styles) const {
    if (!styles) return *this;
    return DesignConfigClassicOptional(withColorStyles(*styles));
}

DesignConfigClassicOptional DesignConfigClassicOptional::copyWithFontStyle(
    const std::optional<FontStyles>& styles) const {
    // Returning early also keeps an absent "languages" absent; withFontStyles would turn it into
    // an empty object.
    if (!styles) return *this;
    return DesignConfigClassicOptional(withFontStyles(*styles));
}

}  // namespace vitrel::app::branding
