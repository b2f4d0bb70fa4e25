#pragma once
// Everything one outgoing request is made of: method, address, headers, body, the per-request
// extra values read by the interceptors, and the time limits.

#include <QUrl>
#include <QtGlobal>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/format/Json.h"
#include "support/rest/HttpHeaders.h"
#include "support/rest/RequestBody.h"

namespace vitrel::support::rest {

/// A request whose address cannot be built safely; it is never sent.
class InvalidRequestError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// Query parameters in order, not yet encoded.
using QueryParams = std::vector<std::pair<std::string, std::string>>;

struct RequestOptions {
    /// Default limit of each phase of a call (connecting, sending, waiting for data).
    static constexpr std::chrono::milliseconds kDefaultTimeout{30000};

    std::string method = "GET";
    /// "http(s)://host[:port][/prefix]"; empty means the client's own base URL.
    std::string baseUrl;
    /// Percent-encoded path appended to the base URL's path ("/api/v1/payload/abc").
    std::string path;
    QueryParams query;
    HttpHeaders headers;
    RequestBody body;
    /// A whole address from outside (a picture or document link), used as it stands in place of
    /// base URL, path and query; it must be an absolute http or https address without user info.
    std::optional<QUrl> address;
    /// The answer's body is kept as bytes only (pictures, documents): `data` stays null, so it
    /// is neither decoded nor written into log lines.
    bool rawBody = false;
    /// Per-request switches read by the interceptors ("not_auth", "public", "ignoreTokenError").
    format::Json extra = format::Json::object();
    /// Time limits; unset ones take the client's.
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> sendTimeout;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    /// Limit of the whole call, from sending to the last byte of the answer; unlike the three
    /// above it is never re-armed by progress, so a reply that drips still ends. Unset: the
    /// client's.
    std::optional<std::chrono::milliseconds> totalTimeout;
    /// Largest answer body accepted, in bytes, checked while it arrives (an announced length
    /// above it fails at once). Unset: the client's.
    std::optional<qint64> maxBodyBytes;

    /// The full address. Throws InvalidRequestError when the address or base URL is not an
    /// absolute http or https address, or when the path would leave the base URL's host or its path
    /// ("?", "#",
    /// "." or ".." segments, also percent-encoded).
    QUrl uri() const;
    /// The full address as encoded text, or the raw parts when it cannot be built.
    std::string uriText() const;

    bool hasExtra(std::string_view key) const;
    /// Whether the extra value of the key is the boolean true.
    bool extraIsTrue(std::string_view key) const;
};

}  // namespace vitrel::support::rest
