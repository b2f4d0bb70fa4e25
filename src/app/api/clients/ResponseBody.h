#pragma once
// Decoding of a backend answer into its record.

#include "support/format/Json.h"

namespace vitrel::support::rest {
struct HttpResponse;
}

namespace vitrel::app::api {

/// The answer's body as a JSON value, whatever content type the server named. Throws
/// JsonFormatError for an empty body or text that is not JSON.
support::format::Json responseJson(const support::rest::HttpResponse& response);

/// The answer read with the record's strict reader; every failure is a JsonFormatError, which
/// the request pipeline treats like an answer that never came.
template <class Record>
Record decodeResponse(const support::rest::HttpResponse& response) {
    return Record::fromJson(responseJson(response));
}

}  // namespace vitrel::app::api
