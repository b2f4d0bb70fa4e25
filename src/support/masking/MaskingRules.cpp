/*
 * Masks credentials and personal data in JSON trees and in free text. maskJson walks a tree and
 * asks ruleForKey about each key, while maskFreeText scans characters for the names in
 * kFreeTextKeys and finds the bounds of the value itself. Both pass string values on to maskValue,
 * which applies the phone, card or fixed mask. Nothing is remembered between calls. The key tables
 * are constants, and a new body key needs an entry in its own table and in kFreeTextKeys to be
 * covered in both shapes.
 */
#include "support/masking/MaskingRules.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vitrel::support::masking {

using format::Json;

namespace {

// std::tolower is undefined for negative values other than EOF, so the lambda takes unsigned char.
// The size test comes first because std::equal reads as many characters of b as a has.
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

struct PersonalKey {
    std::string_view key;
    KeyRule rule;
};
// ruleForKey ignores case, but freeTextRule compares exactly against kFreeTextKeys, so the keys
// here must be spelled in lower case like those there.
constexpr std::array<PersonalKey, 4> kPersonalKeys = {{{"phonenumber", KeyRule::Phone},
                                                       {"cardnumber", KeyRule::Card},
                                                       {"surname", KeyRule::Hidden},
                                                       {"anonymousqrdata", KeyRule::Hidden}}};

// Free text is scanned for all lists; a key that starts with another one comes first
// ("proxy-authorization" before "authorization") so the longer name wins.
constexpr std::array<std::string_view, 14> kFreeTextKeys = {
    "password",      "access_token", "refresh_token", "settings_pin",   "proxy-authorization",
    "authorization", "set-cookie",   "cookie",        "x-figma-token",  "x-api-key",
    "phonenumber",   "cardnumber",   "surname",       "anonymousqrdata"};

// Objects nest at most kMaxOutsideJsonDepth deep when they come from parseOutsideJson; values built
// in code are shallow. The bound keeps a hostile value from exhausting the stack anyway.
constexpr std::size_t kMaxMaskDepth = 512;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The secret test comes before the null test, so a null password also becomes the mask, while a
// null phone number stays null. A number is masked through its printed text and comes back as a
// JSON string: 79001231247 under Phone gives "*******1247". Booleans, arrays and objects are
// replaced whole.
Json maskKeyValue(KeyRule rule, const Json& value) {
    if (rule == KeyRule::Secret) return Json(std::string(kMask));
    if (value.is_null()) return value;
    if (value.is_string()) return Json(maskValue(rule, value.get_ref<const std::string&>()));
    if (value.is_number()) return Json(maskValue(rule, value.dump()));
    return Json(std::string(kMask));
}

// Builds a masked copy and leaves the input alone. A key with a rule other than Keep ends the
// descent there. Strings under kept keys are returned as they are, not scanned as free text.
Json maskTree(const Json& value, std::size_t depth) {
    if (depth > kMaxMaskDepth) return Json(std::string(kMask));
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            const KeyRule rule = ruleForKey(it.key());
            out[it.key()] = rule == KeyRule::Keep ? maskTree(it.value(), depth + 1)
                                                  : maskKeyValue(rule, it.value());
        }
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto& item : value) out.push_back(maskTree(item, depth + 1));
        return out;
    }
    return value;
}

constexpr std::string_view kBearer = "bearer ";

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// '_' and '-' count as word characters because the keys contain them: the "cookie" inside
// "set-cookie" is no word start, and "password_hint" is not taken for "password".
bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// Characters of an OAuth bearer token (RFC 6750 b64token).
bool isTokenChar(char c) {
    return isWordChar(c) || c == '.' || c == '~' || c == '+' || c == '/' || c == '=';
}

// `word` must be in lower case, since only the text is lowered, and `at` must not exceed
// in.size(), or the unsigned subtraction wraps.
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

/// When a key's value starts after `afterKey` (an optional closing quote, and "=" or ":"), the
/// position after the separator; else npos.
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

/// Appends the masked value starting at `at` and returns the position after it. Secrets and
/// personal data may hold blanks (a header's scheme and credential, a phone number's groups).
std::size_t maskTextValue(std::string_view in, std::size_t at, KeyRule rule, bool spacesInValue,
                          std::string& out) {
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
        // Inside a plain quote a backslash hides the next character, so an escaped quote does not
        // end the value. With the two-character quote the backslash belongs to the delimiter and
        // must not be skipped.
        while (end < in.size() && in.substr(end, quote.size()) != quote) {
            if (quote.size() == 1 && in[end] == '\\') ++end;
            ++end;
        }
        end = std::min(end, in.size());
        out.append(quote);
        out.append(maskValue(rule, in.substr(start, end - start)));
        if (end >= in.size()) return in.size();
        out.append(quote);
        return end + quote.size();
    }
    if (in[at] == '{' || in[at] == '[') {
        out.append(kMask);
        return bracketEnd(in, at);
    }
    if (rule != KeyRule::Secret && in.substr(at, 4) == "null" &&
        (at + 4 == in.size() || !isWordChar(in[at + 4]))) {
        out.append("null");
        return at + 4;
    }
    std::size_t end = at;
    while (end < in.size()) {
        const char c = in[end];
        if (c == '&' || c == ',' || c == ';' || c == '}' || c == ']' || c == '"' || c == '\'' ||
            c == '\n' || c == '\r' || c == '\t' || (c == ' ' && !spacesInValue))
            break;
        ++end;
    }
    // Blanks before the delimiter are not part of the value and are copied after the mask:
    // "surname=abc , x" becomes "surname=*** , x".
    std::size_t valueEnd = end;
    while (valueEnd > at && in[valueEnd - 1] == ' ') --valueEnd;
    if (valueEnd > at) out.append(maskValue(rule, in.substr(at, valueEnd - at)));
    out.append(in.substr(valueEnd, end - valueEnd));
    return end;
}

// A key that is not in the personal table counts as a secret, so a name added only to
// kFreeTextKeys is hidden completely, not shown.
KeyRule freeTextRule(std::string_view key) {
    for (const auto& personal : kPersonalKeys)
        if (personal.key == key) return personal.rule;
    return KeyRule::Secret;
}

}  // namespace

bool isSecretKey(std::string_view key) {
    return oneOf(key, kSecretKeys);
}

bool isSecretHeader(std::string_view name) {
    return oneOf(name, kSecretHeaders);
}

KeyRule ruleForKey(std::string_view key) {
    if (isSecretKey(key)) return KeyRule::Secret;
    for (const auto& personal : kPersonalKeys)
        if (equalsIgnoreCase(key, personal.key)) return personal.rule;
    return KeyRule::Keep;
}

// A star stands for a digit that was masked already, so that masking twice changes nothing.
bool isDigitPlace(char c) {
    return isDigit(c) || c == '*';
}

// Counts the digit places, then stars them from the left until four remain; other characters stay,
// so length and layout do too. "+7 900 123-12-47" has 11 places: the 7 stays as country code,
// places two to seven are starred, giving "+7 *** ***-12-47".
std::string maskPhone(std::string_view phone) {
    const auto places = std::size_t(std::count_if(phone.begin(), phone.end(), isDigitPlace));
    // A short country code after a leading "+" says nothing about the guest; it stays when the
    // number is long enough to keep its last four digits apart from it.
    std::size_t codeEnd = 0;
    std::size_t first = phone.find_first_not_of(' ');
    if (first != std::string_view::npos && phone[first] == '+') {
        std::size_t k = first + 1;
        while (k < phone.size() && isDigit(phone[k])) ++k;
        const std::size_t codeDigits = k - first - 1;
        // The margin of 8 leaves at least four starred places between the code and the last four.
        // "+7 1234567" has 8 places, fewer than 1 + 8, so its code is starred too: "+* ***4567".
        if (codeDigits >= 1 && codeDigits <= 3 && places >= codeDigits + 8) codeEnd = k;
    }
    std::string out(phone);
    std::size_t seen = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (!isDigitPlace(out[i])) continue;
        ++seen;
        if (i < codeEnd) continue;
        if (places <= 4 || seen <= places - 4) out[i] = '*';
    }
    return out;
}

// Stars count as places but not as digits, which keeps a second pass stable: "**** 1234" has 8
// places and 4 digits and comes out the same. With four places or fewer no digit is shown, as the
// last four would be the whole number.
std::string maskCard(std::string_view card) {
    std::string digits;
    std::size_t places = 0;
    for (const char c : card) {
        if (isDigit(c)) digits.push_back(c);
        if (isDigitPlace(c)) ++places;
    }
    if (places <= 4 || digits.empty()) return "****";
    return "**** " + digits.substr(digits.size() - std::min<std::size_t>(4, digits.size()));
}

std::string maskValue(KeyRule rule, std::string_view value) {
    switch (rule) {
        case KeyRule::Keep:
            return std::string(value);
        case KeyRule::Secret:
            return std::string(kMask);
        case KeyRule::Phone:
            return value.empty() ? std::string() : maskPhone(value);
        case KeyRule::Card:
            return value.empty() ? std::string() : maskCard(value);
        case KeyRule::Hidden:
            return value.empty() ? std::string() : std::string(kMask);
    }
    return std::string(kMask);
}

Json maskJson(const Json& value) {
    return maskTree(value, 0);
}

// Tries a bearer token at each word start, then the keys, and otherwise copies one character. In
// "password=abc&x=1" the key matches at 0, the value starts at 9, the mask replaces "abc" and the
// scan resumes at 12, so "&x=1" is copied unchanged.
std::string maskFreeText(std::string_view in) {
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
            // '*' is no token character, so in an already masked "Bearer ***" the token is empty
            // and the stars are copied as plain text, not doubled.
            if (end > k) out.append(kMask);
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
                const KeyRule rule = freeTextRule(key);
                // Personal values and authorization headers run across blanks up to the next
                // delimiter, so "Authorization: Bearer abc" loses scheme and token together. For
                // the other secrets an unquoted value ends at the first blank.
                const bool spaces =
                    rule != KeyRule::Secret || key.find("authorization") != std::string_view::npos;
                i = maskTextValue(in, at, rule, spaces, out);
                masked = true;
                break;
            }
        }
        if (!masked) out.push_back(in[i++]);
    }
    return out;
}

}  // namespace vitrel::support::masking
