#pragma once
// A JSON number whose text a double cannot hold exactly (more than 17 significant digits, or an
// integer beyond 64 bits). JsonParser keeps such numbers, when asked to, as a tagged binary value
// holding both the double and the original text; the readers of JsonRead.h and DecimalConverter
// treat it as a number, so money read from it stays exact.

#include <string_view>

#include "support/format/Json.h"

namespace vitrel::support::format {

class ExactNumber {
public:
    /// Binary subtype that marks an exact number.
    static constexpr std::uint64_t kSubtype = 0x4E;

    /// A value holding both forms of the number.
    static Json make(double value, std::string_view text);
    static bool is(const Json& value) {
        return value.is_binary() && value.get_binary().has_subtype() &&
               value.get_binary().subtype() == kSubtype && value.get_binary().size() > 8;
    }
    /// The number as the JSON text wrote it. Only for values where is() holds.
    static std::string_view text(const Json& value);
    /// The nearest double, as a plain JSON reader would have given it.
    static double value(const Json& value);
};

}  // namespace vitrel::support::format
