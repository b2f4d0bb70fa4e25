#pragma once
// A text style of the design: what a role of a preset says about how its text is drawn.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vitrel::app::branding {

/// One font variation axis setting, such as "wght" 600.
struct FontVariation {
    std::string axis;
    double value = 0.0;

    bool operator==(const FontVariation&) const = default;
};

/// Font size, letter spacing (logical pixels), line height (a multiple of the font size),
/// family with its fallbacks and the variation axes in the order they were given.
struct TextStyle {
    std::optional<double> fontSize;
    std::optional<double> letterSpacing;
    std::optional<double> height;
    std::string fontFamily;
    std::vector<std::string> fontFamilyFallback;
    std::vector<FontVariation> fontVariations;

    /// The value of an axis; when it is given more than once, the last one.
    std::optional<double> variation(std::string_view axis) const {
        std::optional<double> found;
        for (const auto& v : fontVariations)
            if (v.axis == axis) found = v.value;
        return found;
    }

    TextStyle withFontSize(double size) const {
        TextStyle copy = *this;
        copy.fontSize = size;
        return copy;
    }

    bool operator==(const TextStyle&) const = default;
};

}  // namespace vitrel::app::branding
