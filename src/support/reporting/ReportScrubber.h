#pragma once
// Hides credentials in everything a report carries before it becomes text. Bodies and headers
// go through the masking helpers of the HTTP layer; free text (messages, error texts, stack
// traces, addresses, bodies that are not valid JSON) is scanned for "key=value", "key": "value"
// and "Bearer <token>" shapes of the credential keys. Long texts are cut.

#include <cstddef>
#include <string>
#include <string_view>

#include "support/format/Json.h"

namespace vitrel::support::reporting {

class ReportScrubber {
public:
    /// The longest text kept in a report, in bytes; longer ones are cut at a character boundary.
    static constexpr std::size_t kMaxText = 32 * 1024;

    /// Free text with the values of credential keys and bearer tokens masked.
    static std::string text(std::string_view in);
    /// A body: masked as JSON or form when it is one, then scanned as free text.
    static std::string body(const std::string& in);
    /// Every object key that names a credential (body key or header) gets the mask as its value,
    /// every string is scanned as free text and cut to kMaxText, at any depth.
    static void scrub(format::Json& value);
    /// `in` cut to at most `limit` bytes without splitting a UTF-8 sequence.
    static std::string cut(std::string in, std::size_t limit = kMaxText);
};

}  // namespace vitrel::support::reporting
