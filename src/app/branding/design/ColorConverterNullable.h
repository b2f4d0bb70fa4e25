#pragma once
// Colour values of the design configuration: JSON text "#AARRGGBB"/"RRGGBB" (or the short CSS
// forms "#RGB"/"#RGBA") to a 32-bit ARGB value and back. A missing key or null is no colour; a
// text that is not hexadecimal fails; hexadecimal text of another length is left out with a
// warning naming the key.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/format/Json.h"

namespace vitrel::app::branding {

class ColorConverterNullable {
public:
    /// Null → no colour; a text → its ARGB value. Throws JsonFormatError on any other value or on
    /// a text that is not hexadecimal. Hexadecimal text whose digit count is none of 3, 4, 6 and
    /// 8 gives no colour and a warning line naming `key`.
    static std::optional<std::uint32_t> fromJson(const support::format::Json& json,
                                                 std::string_view key = {});
    /// No colour → null; otherwise "#" and eight lower-case hexadecimal digits.
    static support::format::Json toJson(std::optional<std::uint32_t> color);

    /// Reads a colour text (six digits opaque, eight with alpha first, three and four as CSS
    /// writes them, "#" optional); see ToolsMapper::asColor.
    static std::uint32_t parse(std::string_view text);
    /// "#aarrggbb".
    static std::string format(std::uint32_t color);
};

}  // namespace vitrel::app::branding
