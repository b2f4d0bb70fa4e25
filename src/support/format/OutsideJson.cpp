/*
 * Puts the size and depth limits in front of both readers, the tree parser and the tape. Each
 * entry point first passes its text through the same check, which also drops a byte order mark.
 */
#include "support/format/OutsideJson.h"

#include "support/format/JsonParser.h"
#include "support/format/JsonTape.h"

namespace vitrel::support::format {

namespace {

std::string_view checkedText(std::string_view text) {
    // The mark counts towards the size: 16777216 bytes pass, one more is refused.
    if (text.size() > kMaxOutsideJsonBytes)
        throw JsonFormatError("document of " + std::to_string(text.size()) +
                              " bytes is larger than " + std::to_string(kMaxOutsideJsonBytes));
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    // Still a view into the caller's text, which a tape goes on referring to.
    return text;
}

}  // namespace

Json parseOutsideJson(std::string_view text) {
    JsonParser::Options options;
    options.maxDepth = kMaxOutsideJsonDepth;
    return JsonParser::parse(checkedText(text), options);
}

void parseOutsideJson(std::string_view text, JsonTape& tape) {
    tape.parse(checkedText(text), kMaxOutsideJsonDepth);
}

std::optional<Json> tryParseOutsideJson(std::string_view text) {
    try {
        // Only format errors become an empty result; others, such as running out of memory, reach
        // the caller.
        return parseOutsideJson(text);
    } catch (const JsonFormatError&) {
        return std::nullopt;
    }
}

}  // namespace vitrel::support::format
