#pragma once
// One answer of a server: status, headers, body, and the request that produced it.

#include <QByteArray>
#include <optional>
#include <string>

#include "support/format/Json.h"
#include "support/rest/HttpHeaders.h"
#include "support/rest/RequestOptions.h"

namespace vitrel::support::rest {

struct HttpResponse {
    int statusCode = 0;
    std::string statusMessage;
    HttpHeaders headers;
    /// The body as received.
    QByteArray body;
    /// The body decoded: JSON when the content type names JSON and the text parses, else the
    /// text as a string (invalid UTF-8 replaced); null for an empty body.
    format::Json data;
    /// Whether the answer came from the network manager's disk cache.
    bool fromCache = false;
    /// The request that produced this answer (after the interceptors changed it).
    RequestOptions request;

    /// Fills `data` from `body` and the "content-type" header.
    void decodeBody();
    /// The body as text (invalid UTF-8 replaced).
    std::string bodyText() const;
    /// "content-length" read as a non-negative integer; nothing when missing or not one.
    std::optional<long long> contentLength() const;
};

}  // namespace vitrel::support::rest
