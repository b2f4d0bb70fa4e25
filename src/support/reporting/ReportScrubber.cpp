/*
 * Walks a report's JSON tree and changes it in place: an object's key decides first whether the
 * value under it is masked as a whole, and values under other keys are followed down to their
 * strings, which are masked and then shortened.
 */
#include "support/reporting/ReportScrubber.h"

#include "support/masking/MaskingRules.h"
#include "support/rest/Masking.h"

namespace vitrel::support::reporting {

namespace {

using rest::Masking;

constexpr std::string_view kCut = "…[cut]";

}  // namespace

std::string ReportScrubber::cut(std::string in, std::size_t limit) {
    if (in.size() <= limit) return in;
    // in[end] is the first byte to be dropped. While it is a UTF-8 continuation byte the cut moves
    // back: "é" (C3 A9) with limit 1 keeps 0 bytes, not a lone C3.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(in[end]) & 0xC0) == 0x80) --end;
    in.resize(end);
    in.append(kCut);
    return in;
}

void ReportScrubber::scrub(format::Json& value) {
    if (value.is_object()) {
        for (auto& [key, item] : value.items()) {
            const auto rule = masking::ruleForKey(key);
            if (rule == masking::KeyRule::Secret || Masking::isSecretHeader(key))
                item = std::string(Masking::kMask);
            else if (rule != masking::KeyRule::Keep)
                item = masking::maskJson(format::Json::object({{key, item}}))[key];
            else
                scrub(item);
        }
    } else if (value.is_array()) {
        for (auto& item : value) scrub(item);
    } else if (value.is_string()) {
        // Masking sees the full text before the cut; a credential shortened first might no longer
        // be recognised.
        value = cut(Masking::freeText(value.get_ref<const std::string&>()));
    }
}

}  // namespace vitrel::support::reporting
