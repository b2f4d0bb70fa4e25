#pragma once
// The one way text from outside the program (backend answers, queue messages, brand bundles,
// settings and preferences files, fonts manifests) becomes a Json value.

#include <string_view>

#include "support/format/Json.h"

namespace vitrel::support::format {

/// Deepest nesting of objects and arrays accepted in outside text: walks and writers of the
/// value are recursive, and a deeper document would exhaust the stack.
inline constexpr std::size_t kMaxOutsideJsonDepth = 256;

/// Parses one JSON document through JsonParser with the depth limit; a leading UTF-8 byte order
/// mark (Windows editors write one) is skipped. Throws JsonFormatError on malformed text
/// ("... at line L, column C ..."), invalid UTF-8, nesting beyond the limit or trailing text.
Json parseOutsideJson(std::string_view text);

}  // namespace vitrel::support::format
