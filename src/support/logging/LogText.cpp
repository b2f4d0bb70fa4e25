/*
 * Prepares text for one log line in a fixed order: bound the input, mask, escape, then cut to the
 * limit. Masking comes before the cut so that a secret is seen whole by the rules, and escaping
 * comes before it so that the longer escaped form is what the limit measures.
 */
#include "support/logging/LogText.h"

#include <cstdio>

#include "support/masking/MaskingRules.h"

namespace vitrel::support::logging {

namespace {

// The largest position at or before `at` that starts a character (or is the end).
std::size_t boundaryAtOrBefore(std::string_view text, std::size_t at) {
    // UTF-8 continuation bytes have the form 10xxxxxx; stepping back over them lands on the
    // character's first byte.
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

}  // namespace

std::string LogText::clean(std::string_view text, std::size_t limit) {
    std::size_t dropped = 0;
    if (text.size() > kMaxScannedBytes) {
        const std::size_t end = boundaryAtOrBefore(text, kMaxScannedBytes);
        // Remembered so that the final mark also counts the bytes that were never scanned.
        dropped = text.size() - end;
        text = text.substr(0, end);
    }
    return cut(escapeControls(masking::maskFreeText(text)), limit, dropped);
}

std::string LogText::escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(c));
            out += hex;
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04X",
                          unsigned(static_cast<unsigned char>(text[i + 1])));
            out += hex;
            ++i;
        } else if (c == 0xE2 && i + 2 < text.size() && text[i + 1] == '\x80' &&
                   (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out.push_back(char(c));
        }
    }
    return out;
}

std::string LogText::cut(std::string text, std::size_t limit, std::size_t dropped) {
    // A text that fits still gets the mark if bytes were dropped earlier. With limit 4 and 3
    // dropped, "abcdef" becomes "abcd …[cut 5 bytes]".
    if (text.size() <= limit && dropped == 0) return text;
    if (text.size() > limit) {
        const std::size_t end = boundaryAtOrBefore(text, limit);
        dropped += text.size() - end;
        text.resize(end);
    }
    text += " …[cut " + std::to_string(dropped) + " bytes]";
    return text;
}

}  // namespace vitrel::support::logging
