#pragma once
// Hides credentials and guests' personal data in everything a report carries before it becomes
// text, with the masking rules (masking/MaskingRules.h), and cuts long texts.

#include <cstddef>
#include <string>

#include "support/format/Json.h"

namespace vitrel::support::reporting {

class ReportScrubber {
public:
    /// The longest text kept in a report, in bytes; longer ones are cut at a character boundary.
    static constexpr std::size_t kMaxText = std::size_t{32} * 1024;

    /// Every object key that names a credential (body key or header) gets the mask as its value,
    /// a personal key's value is masked by its rule, every string is masked as free text
    /// (Masking::freeText) and cut to kMaxText, at any depth.
    static void scrub(format::Json& value);
    /// `in` cut to at most `limit` bytes without splitting a UTF-8 sequence.
    static std::string cut(std::string in, std::size_t limit = kMaxText);
};

}  // namespace vitrel::support::reporting
