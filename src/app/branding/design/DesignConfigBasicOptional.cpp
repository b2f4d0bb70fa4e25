/*
 * Builds basic sections that may have gaps, from JSON, a built-in palette or overrides; the shared
 * section code does the work and the result is wrapped in this type.
 */
#include "app/branding/design/DesignConfigBasicOptional.h"

namespace vitrel::app::branding {

using support::format::Json;

DesignConfigBasicOptional::DesignConfigBasicOptional() : DesignConfigSection(DesignPreset::basic) {}

DesignConfigBasicOptional::DesignConfigBasicOptional(DesignConfigSection section)
    : DesignConfigSection(std::move(section)) {}

DesignConfigBasicOptional DesignConfigBasicOptional::fromJson(const Json& json) {
    // The preset passed here picks the role table, so a key that basic lacks, such as "tertiary",
    // is skipped.
    return DesignConfigBasicOptional(read(DesignPreset::basic, json));
}

DesignConfigBasicOptional DesignConfigBasicOptional::light() {
    return DesignConfigBasicOptional(palette(DesignPreset::basic, ColorTheme::light));
}

DesignConfigBasicOptional DesignConfigBasicOptional::dark() {
    return DesignConfigBasicOptional(palette(DesignPreset::basic, ColorTheme::dark));
}

DesignConfigBasicOptional DesignConfigBasicOptional::copyWithColorStyle(
    const std::optional<ColorStyles>& styles) const {
    // Without styles a plain copy is enough, which spares the trip through JSON that
    // withColorStyles makes.
    if (!styles) return *this;
    return DesignConfigBasicOptional(withColorStyles(*styles));
}

DesignConfigBasicOptional DesignConfigBasicOptional::copyWithFontStyle(
    const std::optional<FontStyles>& styles) const {
    if (!styles) return *this;
    return DesignConfigBasicOptional(withFontStyles(*styles));
}

}  // namespace vitrel::app::branding
