#pragma once
// Hiding credential values before a header, body or address becomes text (log lines, failure
// reports). Every writer of such text goes through these helpers.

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
    /// The JSON value with the values of secret keys replaced by the mask at any depth.
    static format::Json json(const format::Json& value);
    /// Form fields with the values of secret keys replaced by the mask.
    static std::vector<std::pair<std::string, std::string>> form(
        std::vector<std::pair<std::string, std::string>> fields);
    /// A body given as text: masked as JSON when it parses as JSON, as a form when it reads as
    /// "key=value&..." with a secret key, else unchanged.
    static std::string text(const std::string& body);
    /// The address in encoded form with the values of secret query parameters masked.
    static std::string uri(const QUrl& url);

    /// JSON text that never throws: invalid UTF-8 is replaced, not rejected.
    static std::string dump(const format::Json& value);
};

}  // namespace vitrel::support::rest
