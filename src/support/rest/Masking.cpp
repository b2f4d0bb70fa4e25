#include "support/rest/Masking.h"

#include <QUrlQuery>
#include <algorithm>
#include <array>
#include <cctype>

#include "support/format/OutsideJson.h"
#include "support/rest/HttpHeaders.h"

namespace vitrel::support::rest {

using format::Json;

namespace {

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

template <std::size_t N>
bool oneOf(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::any_of(names.begin(), names.end(),
                       [name](std::string_view n) { return equalsIgnoreCase(name, n); });
}

// The rule set, in lower case.
constexpr std::array<std::string_view, 4> kSecretKeys = {"password", "access_token",
                                                         "refresh_token", "settings_pin"};
constexpr std::array<std::string_view, 6> kSecretHeaders = {
    "authorization", "proxy-authorization", "cookie", "set-cookie", "x-figma-token", "x-api-key"};

// Free text is scanned for both lists; a key that starts with another one comes first
// ("proxy-authorization" before "authorization") so the longer name wins.
constexpr std::array<std::string_view, 10> kFreeTextKeys = {
    "password",      "access_token", "refresh_token", "settings_pin",  "proxy-authorization",
    "authorization", "set-cookie",   "cookie",        "x-figma-token", "x-api-key"};

// Objects nest at most kMaxOutsideJsonDepth deep when they come from parseOutsideJson; values built
// in code are shallow. The bound keeps a hostile value from exhausting the stack anyway.
constexpr std::size_t kMaxMaskDepth = 512;

Json maskValue(const Json& value, std::size_t depth) {
    if (depth > kMaxMaskDepth) return Json(std::string(Masking::kMask));
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (Masking::isSecretKey(it.key()))
                out[it.key()] = std::string(Masking::kMask);
            else
                out[it.key()] = maskValue(it.value(), depth + 1);
        }
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto& item : value) out.push_back(maskValue(item, depth + 1));
        return out;
    }
    return value;
}

constexpr std::string_view kBearer = "bearer ";

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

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

bool wordStartsAt(std::string_view in, std::size_t at) {
    return at == 0 || !isWordChar(in[at - 1]);
}

/// End of a bracketed value starting at `at` ('{' or '['), strings skipped; the text's end when
/// it is not closed.
std::size_t bracketEnd(std::string_view in, std::size_t at) {
    int depth = 0;
    bool inString = false;
    for (std::size_t k = at; k < in.size(); ++k) {
        const char c = in[k];
        if (inString) {
            if (c == '\\')
                ++k;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && --depth == 0)
            return k + 1;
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
std::size_t maskTextValue(std::string_view in, std::size_t at, bool spacesInValue,
                          std::string& out) {
    const std::string_view mask = Masking::kMask;
    if (at >= in.size()) return at;
    // a quoted value, also with escaped quotes (JSON inside a JSON string)
    std::string_view quote;
    if (in[at] == '"' || in[at] == '\'')
        quote = in.substr(at, 1);
    else if (in.substr(at, 2) == "\\\"")
        quote = in.substr(at, 2);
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

bool Masking::isSecretHeader(std::string_view name) {
    return oneOf(name, kSecretHeaders);
}

bool Masking::isSecretKey(std::string_view key) {
    return oneOf(key, kSecretKeys);
}

HttpHeaders Masking::headers(const HttpHeaders& headers) {
    HttpHeaders out;
    for (const auto& [name, value] : headers.entries())
        out.add(name, isSecretHeader(name) ? std::string(kMask) : value);
    return out;
}

Json Masking::json(const Json& value) {
    return maskValue(value, 0);
}

std::vector<std::pair<std::string, std::string>> Masking::form(
    std::vector<std::pair<std::string, std::string>> fields) {
    for (auto& [key, value] : fields)
        if (isSecretKey(key)) value = std::string(kMask);
    return fields;
}

std::string Masking::text(const std::string& body) {
    return freeText(structuredText(body));
}

std::string Masking::structuredText(const std::string& body) {
    if (body.empty()) return body;
    if (auto parsed = format::tryParseOutsideJson(body)) {
        if (parsed->is_structured()) return format::dumpJson(json(*parsed));
        return body;
    }
    if (body.find('=') == std::string::npos) return body;
    // "key=value&key=value": mask the values of secret keys, keep everything else as sent.
    std::string out;
    bool changed = false;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string part = body.substr(start, end - start);
        const std::size_t eq = part.find('=');
        if (eq != std::string::npos) {
            const QByteArray key = QByteArray::fromPercentEncoding(
                QByteArray::fromStdString(part.substr(0, eq)).replace('+', ' '));
            if (isSecretKey(key.toStdString())) {
                part = part.substr(0, eq + 1) + std::string(kMask);
                changed = true;
            }
        }
        if (start > 0) out += '&';
        out += part;
        if (end == body.size()) break;
        start = end + 1;
    }
    return changed ? out : body;
}

std::string Masking::uri(const QUrl& url) {
    if (!url.hasQuery()) return url.toEncoded().toStdString();
    QUrlQuery query(url);
    bool changed = false;
    auto items = query.queryItems(QUrl::FullyEncoded);
    for (auto& [key, value] : items) {
        if (isSecretKey(QUrl::fromPercentEncoding(key.toUtf8()).toStdString())) {
            value = QString::fromLatin1(kMask.data(), static_cast<qsizetype>(kMask.size()));
            changed = true;
        }
    }
    if (!changed) return url.toEncoded().toStdString();
    QUrl copy = url;
    QUrlQuery masked;
    masked.setQueryItems(items);
    copy.setQuery(masked.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    return copy.toEncoded().toStdString();
}

std::string Masking::freeText(std::string_view in) {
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
            for (const auto key : kFreeTextKeys) {
                if (!startsWithCi(in, i, key)) continue;
                const std::size_t afterKey = i + key.size();
                if (afterKey < in.size() && isWordChar(in[afterKey])) continue;
                const std::size_t at = valueStart(in, afterKey);
                if (at == std::string_view::npos) continue;
                out.append(in.substr(i, at - i));
                // header values hold a scheme and a credential separated by a blank
                i = maskTextValue(in, at, key.find("authorization") != std::string_view::npos, out);
                masked = true;
                break;
            }
        }
        if (!masked) out.push_back(in[i++]);
    }
    return out;
}

}  // namespace vitrel::support::rest
