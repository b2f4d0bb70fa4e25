#pragma once
// Price, quantity and colour formatting shared by the records and the screens. Stateless; held by
// the service registry as a lazily created singleton so screens look it up like any other tool.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/format/Json.h"

namespace vitrel::support::format {

class Decimal;

/// A colour of hexadecimal digits whose count is none of 3, 4, 6 and 8. Readers of a brand's
/// configuration drop that one colour instead of the whole configuration.
class ColorLengthError : public JsonFormatError {
public:
    using JsonFormatError::JsonFormatError;
};

class ToolsMapper {
public:
    /// The number with its decimals cut (not rounded) to two, always written with two decimals:
    /// 1234.5 → "1234.50", 0.999 → "0.99". The cut works on the exact decimal (a real is taken
    /// at its shortest text), so 299.9 gives "299.90" and 0.29 "0.29", never one kopeck less.
    /// NaN and infinities give "0.00".
    static std::string twoAfterDot(double number);
    /// twoAfterDot with the digits before the point grouped in threes by a blank:
    /// 1234567.891 → "1 234 567.89". A minus sign stays in front of the digits: "-1 234.00".
    static std::string roundPrice_twoAfterDot(double number);
    static std::string roundPrice_twoAfterDot(const Decimal& number);
    /// roundPrice_twoAfterDot without the decimals when they are zero: 1500 → "1 500",
    /// 12.3 → "12.30". The format of every price, quantity and points figure on screen.
    static std::string roundPrice_optionalDot(double number);
    static std::string roundPrice_optionalDot(const Decimal& number);

    /// A colour "RRGGBB" or "AARRGGBB", or the short forms "RGB" and "RGBA" expanded as CSS
    /// does ("#FFF" is opaque white, "#FFF0" transparent white: in the short form the alpha
    /// comes last), each with or without a leading "#", as a 32-bit ARGB value (three and six
    /// digits are opaque). Text that is not hexadecimal throws JsonFormatError; hexadecimal text
    /// of another length throws ColorLengthError.
    static std::uint32_t asColor(std::string_view text);

    /// integer or real → the number; null → absent; a string (or any other value, through its
    /// JSON text) with every blank removed, parsed as a real; absent when that fails.
    static std::optional<double> asDoubleNullable(const Json& value);
};

}  // namespace vitrel::support::format
