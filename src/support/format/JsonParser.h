#pragma once
// Reads JSON text into a Json value, safe on hostile input: errors come out as JsonFormatError
// with a short message, nesting depth is limited, and objects with very many keys are built in
// linear time (plain ordered_json parsing is quadratic in the number of keys).

#include <cstddef>
#include <string_view>

#include "support/format/Json.h"

namespace vitrel::support::format {

class JsonParser {
public:
    struct Options {
        /// Deepest nesting of objects and arrays accepted.
        std::size_t maxDepth = 256;
        /// Keep numbers that a double cannot represent exactly as ExactNumber values (for money).
        bool exactNumbers = false;
    };

    /// Parses one JSON document. Throws JsonFormatError on malformed text, invalid UTF-8 in
    /// strings, nesting beyond the limit, or text after the document.
    static Json parse(std::string_view text, const Options& options);
    static Json parse(std::string_view text) { return parse(text, Options{}); }
};

}  // namespace vitrel::support::format
