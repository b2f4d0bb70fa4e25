#pragma once
// The one way text from outside the program (backend answers, queue messages, brand bundles,
// settings and preferences files, fonts manifests, request and log bodies) becomes a Json value
// or a JsonTape. JsonParser and JsonTape do the reading; nothing else calls them on outside text.

#include <cstddef>
#include <optional>
#include <string_view>

#include "support/format/Json.h"

namespace vitrel::support::format {

class JsonTape;

/// Deepest nesting of objects and arrays accepted in outside text: walks and writers of the
/// value are recursive, and a deeper document would exhaust the stack.
inline constexpr std::size_t kMaxOutsideJsonDepth = 256;
/// Largest outside document accepted, in bytes: far above any real body, message or bundle
/// file, low enough that a hostile one cannot take the memory of the display.
inline constexpr std::size_t kMaxOutsideJsonBytes = std::size_t{16} * 1024 * 1024;

/// Parses one JSON document through JsonParser with the limits; a leading UTF-8 byte order
/// mark (Windows editors write one) is skipped. Throws JsonFormatError on malformed text
/// ("... at line L, column C ..."), invalid UTF-8, nesting beyond the limit, text longer than
/// kMaxOutsideJsonBytes or trailing text.
Json parseOutsideJson(std::string_view text);
/// The same into a tape (records read straight from the text, no tree built); the text must
/// outlive the tape's use. Same limits and errors, except for a number beyond the range of
/// double: the tape keeps it and refuses it only when it is read (see JsonTape::parse).
void parseOutsideJson(std::string_view text, JsonTape& tape);
/// parseOutsideJson for text that may or may not be JSON: nothing instead of an error.
std::optional<Json> tryParseOutsideJson(std::string_view text);

}  // namespace vitrel::support::format
