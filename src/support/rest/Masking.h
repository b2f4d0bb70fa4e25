#pragma once
// Hiding credentials and guests' personal data before a header, body, address or free text
// becomes text (request and intake log lines, failure reports, debug payloads, exports). The
// rules are those of masking/MaskingRules.h; these are their HTTP-shaped helpers, and no writer
// keeps a list of its own.

#include <QUrl>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/format/Json.h"

namespace vitrel::support::rest {

class HttpHeaders;

class Masking {
public:
    /// The text that stands in for a hidden value.
    static constexpr std::string_view kMask = "***";

    /// Headers that carry credentials: "Authorization" and its relatives (any letter case).
    static bool isSecretHeader(std::string_view name);
    /// Body keys that carry credentials: "password", "access_token", "refresh_token" and the
    /// service menu's "settings_pin" (any case).
    static bool isSecretKey(std::string_view key);

    /// The headers with the values of secret headers replaced by the mask.
    static HttpHeaders headers(const HttpHeaders& headers);
    /// The JSON value with the values of secret keys replaced by the mask and those of personal
    /// keys masked by their rule, at any depth.
    static format::Json json(const format::Json& value);
    /// Form fields with the values of secret and personal keys masked.
    static std::vector<std::pair<std::string, std::string>> form(
        std::vector<std::pair<std::string, std::string>> fields);
    /// A body, error text or log line: masked as JSON when it parses as JSON, as a form when it
    /// reads as "key=value&..." with a secret key, then scanned as free text (freeText), so a
    /// cut-off or embedded body is masked too. Text without secrets comes back unchanged.
    static std::string text(const std::string& body);
    /// Free text (messages, error texts, stack traces, log lines, cut-off bodies) with the
    /// values of secret and personal keys and secret headers in "key=value", "key: value" and
    /// "\"key\": \"value\"" shapes, and "Bearer <token>" credentials, masked.
    static std::string freeText(std::string_view in);

    /// The address in encoded form with the values of secret query parameters masked.
    static std::string uri(const QUrl& url);

private:
    /// text() without the free-text scan.
    static std::string structuredText(const std::string& body);
};

}  // namespace vitrel::support::rest
