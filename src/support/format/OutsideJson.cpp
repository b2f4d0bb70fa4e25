#include "support/format/OutsideJson.h"

#include "support/format/JsonParser.h"

namespace vitrel::support::format {

Json parseOutsideJson(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    JsonParser::Options options;
    options.maxDepth = kMaxOutsideJsonDepth;
    return JsonParser::parse(text, options);
}

}  // namespace vitrel::support::format
