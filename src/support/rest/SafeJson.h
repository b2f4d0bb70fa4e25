#pragma once
// Reading and writing JSON that came from outside without risk: nesting is bounded (deep
// nesting would exhaust the stack in recursive walks and writers) and writing never throws on
// invalid UTF-8.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "support/format/Json.h"
#include "support/format/OutsideJson.h"

namespace vitrel::support::rest {

class SafeJson {
public:
    static constexpr std::size_t kMaxDepth = format::kMaxOutsideJsonDepth;

    /// The parsed value, or nothing when the text is not JSON or nests deeper than kMaxDepth.
    static std::optional<format::Json> parse(std::string_view text);
    /// Compact JSON text; invalid UTF-8 in strings is replaced.
    static std::string dump(const format::Json& value);
};

}  // namespace vitrel::support::rest
