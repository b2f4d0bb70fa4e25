#include "support/reporting/ReportScrubber.h"

#include <array>

#include "support/rest/Masking.h"

namespace vitrel::support::reporting {

namespace {

using rest::Masking;

// Body keys, then headers that carry credentials, in lower case.
constexpr std::array<std::string_view, 7> kKeys = {"password",      "access_token",
                                                   "refresh_token", "proxy-authorization",
                                                   "authorization", "x-api-key",
                                                   "x-figma-token"};
constexpr std::string_view kBearer = "bearer ";
constexpr std::string_view kCut = "…[cut]";

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// Characters of an OAuth bearer token (RFC 6750 b64token).
bool isTokenChar(char c) {
    return isWordChar(c) || c == '.' || c == '~' || c == '+' || c == '/' || c == '=';
}

bool startsWithCi(std::string_view in, std::size_t at, std::string_view word) {
    if (in.size() - at < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (lower(in[at + k]) != word[k]) return false;
    return true;
}

bool wordStartsAt(std::string_view in, std::size_t at) { return at == 0 || !isWordChar(in[at - 1]); }

/// End of a bracketed value starting at `at` ('{' or '['), strings skipped; the text's end when
/// it is not closed.
std::size_t bracketEnd(std::string_view in, std::size_t at) {
    int depth = 0;
    bool inString = false;
    for (std::size_t k = at; k < in.size(); ++k) {
        const char c = in[k];
        if (inString) {
            if (c == '\\') ++k;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') ++depth;
        else if ((c == '}' || c == ']') && --depth == 0) return k + 1;
    }
    return in.size();
}

/// When a credential key's value starts at `at` (after "key", an optional closing quote, and
/// "=" or ":"), the position after the separator; else npos.
std::size_t valueStart(std::string_view in, std::size_t afterKey) {
    std::size_t k = afterKey;
    if (k < in.size() && in[k] == '\\') ++k;
    if (k < in.size() && (in[k] == '"' || in[k] == '\'')) ++k;
    while (k < in.size() && in[k] == ' ') ++k;
    if (k >= in.size() || (in[k] != '=' && in[k] != ':')) return std::string_view::npos;
    ++k;
    while (k < in.size() && in[k] == ' ') ++k;
    return k;
}

/// Appends the masked value starting at `at` and returns the position after it.
std::size_t maskValue(std::string_view in, std::size_t at, bool spacesInValue, std::string& out) {
    const std::string_view mask = Masking::kMask;
    if (at >= in.size()) return at;
    // a quoted value, also with escaped quotes (JSON inside a JSON string)
    std::string_view quote;
    if (in[at] == '"' || in[at] == '\'') quote = in.substr(at, 1);
    else if (in.substr(at, 2) == "\\\"") quote = in.substr(at, 2);
    if (!quote.empty()) {
        const std::size_t start = at + quote.size();
        std::size_t end = start;
        while (end < in.size() && in.substr(end, quote.size()) != quote) {
            if (quote.size() == 1 && in[end] == '\\') ++end;
            ++end;
        }
        out.append(quote);
        out.append(mask);
        if (end >= in.size()) return in.size();
        out.append(quote);
        return end + quote.size();
    }
    if (in[at] == '{' || in[at] == '[') {
        out.append(mask);
        return bracketEnd(in, at);
    }
    std::size_t end = at;
    while (end < in.size()) {
        const char c = in[end];
        if (c == '&' || c == ',' || c == ';' || c == '}' || c == ']' || c == '"' || c == '\'' ||
            c == '\n' || c == '\r' || c == '\t' || (c == ' ' && !spacesInValue))
            break;
        ++end;
    }
    if (end > at) out.append(mask);
    return end;
}

}  // namespace

std::string ReportScrubber::text(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        if (wordStartsAt(in, i) && startsWithCi(in, i, kBearer)) {
            std::size_t k = i + kBearer.size();
            while (k < in.size() && in[k] == ' ') ++k;
            std::size_t end = k;
            while (end < in.size() && isTokenChar(in[end])) ++end;
            out.append(in.substr(i, k - i));
            if (end > k) out.append(Masking::kMask);
            i = end;
            continue;
        }
        bool masked = false;
        if (wordStartsAt(in, i)) {
            for (const auto key : kKeys) {
                if (!startsWithCi(in, i, key)) continue;
                const std::size_t afterKey = i + key.size();
                if (afterKey < in.size() && isWordChar(in[afterKey])) continue;
                const std::size_t at = valueStart(in, afterKey);
                if (at == std::string_view::npos) continue;
                out.append(in.substr(i, at - i));
                // header values hold a scheme and a credential separated by a blank
                i = maskValue(in, at, key.find("authorization") != std::string_view::npos, out);
                masked = true;
                break;
            }
        }
        if (!masked) out.push_back(in[i++]);
    }
    return out;
}

std::string ReportScrubber::body(const std::string& in) { return text(Masking::text(in)); }

std::string ReportScrubber::cut(std::string in, std::size_t limit) {
    if (in.size() <= limit) return in;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(in[end]) & 0xC0) == 0x80) --end;
    in.resize(end);
    in.append(kCut);
    return in;
}

void ReportScrubber::scrub(format::Json& value) {
    if (value.is_object()) {
        for (auto& [key, item] : value.items()) {
            if (Masking::isSecretKey(key) || Masking::isSecretHeader(key)) item = std::string(Masking::kMask);
            else scrub(item);
        }
    } else if (value.is_array()) {
        for (auto& item : value) scrub(item);
    } else if (value.is_string()) {
        value = cut(text(value.get_ref<const std::string&>()));
    }
}

}  // namespace vitrel::support::reporting
