/*
 * Builds modern sections that may have gaps, from JSON, a built-in palette or overrides; the base
 * class does the work on a plain section, which is then wrapped in this type.
 */
#include "app/branding/design/DesignConfigModernOptional.h"

namespace vitrel::app::branding {

using support::format::Json;

DesignConfigModernOptional::DesignConfigModernOptional()
    : DesignConfigSection(DesignPreset::modern) {}

DesignConfigModernOptional::DesignConfigModernOptional(DesignConfigSection section)
    : DesignConfigSection(std::move(section)) {}

DesignConfigModernOptional DesignConfigModernOptional::fromJson(const Json& json) {
    return DesignConfigModernOptional(read(DesignPreset::modern, json));
}

DesignConfigModernOptional DesignConfigModernOptional::light() {
    return DesignConfigModernOptional(palette(DesignPreset::modern, ColorTheme::light));
}

DesignConfigModernOptional DesignConfigModernOptional::dark() {
    // The theme changes the colours alone; the text styles are the same as in light().
    return DesignConfigModernOptional(palette(DesignPreset::modern, ColorTheme::dark));
}

DesignConfigModernOptional DesignConfigModernOptional::copyWithColorStyle(
    const std::optional<ColorStyles>& styles) const {
    if (!styles) return *this;
    return DesignConfigModernOptional(withColorStyles(*styles));
}

DesignConfigModernOptional DesignConfigModernOptional::copyWithFontStyle(
    const std::optional<FontStyles>& styles) const {
    // An override replaces the whole style of a role, so it is not merged field by field with the
    // earlier one.
    if (!styles) return *this;
    return DesignConfigModernOptional(withFontStyles(*styles));
}

}  // namespace vitrel::app::branding
