#pragma once
// Small enumerations of the design configuration and their JSON texts.

#include <optional>
#include <string>
#include <string_view>

namespace vitrel::app::branding {

/// Colour theme of the design: JSON "light" / "dark"; any other text reads as no theme.
enum class ColorTheme { light, dark };

/// Shape of product images: "rectangle", anything else is a square.
enum class ProductImageShape { rectangle, square };

/// The three visual presets: "basic", "classic", "modern".
enum class DesignPreset { basic, classic, modern };

inline std::optional<ColorTheme> colorThemeFromText(std::string_view text) {
    if (text == "light") return ColorTheme::light;
    if (text == "dark") return ColorTheme::dark;
    return std::nullopt;
}

inline std::string colorThemeText(ColorTheme theme) {
    return theme == ColorTheme::dark ? "dark" : "light";
}

inline std::string presetText(DesignPreset preset) {
    switch (preset) {
        case DesignPreset::classic:
            return "classic";
        case DesignPreset::modern:
            return "modern";
        case DesignPreset::basic:
            break;
    }
    return "basic";
}

}  // namespace vitrel::app::branding
