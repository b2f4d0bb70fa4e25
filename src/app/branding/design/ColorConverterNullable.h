#pragma once
// Colour values of the design configuration: JSON text "#AARRGGBB"/"RRGGBB" to a 32-bit ARGB
// value and back. A missing key or null is no colour; a text that is not hexadecimal fails.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/format/Json.h"

namespace vitrel::app::branding {

class ColorConverterNullable {
public:
    /// Null → no colour; a text → its ARGB value. Throws JsonFormatError on any other value or on
    /// a text that is not hexadecimal.
    static std::optional<std::uint32_t> fromJson(const support::format::Json& json);
    /// No colour → null; otherwise "#" and eight lower-case hexadecimal digits.
    static support::format::Json toJson(std::optional<std::uint32_t> color);

    /// Reads a colour text (six digits opaque, eight with alpha first, "#" optional).
    static std::uint32_t parse(std::string_view text);
    /// "#aarrggbb".
    static std::string format(std::uint32_t color);
};

}  // namespace vitrel::app::branding
