#pragma once
// Text that becomes exactly one segment of a URL path.

#include <string>

namespace vitrel::app::api {

/// `text` percent-encoded so that it stays one path segment: "/", "?", "#", "%" and every other
/// character outside the unreserved set are encoded. Throws InvalidRequestError for the empty
/// text, "." and "..", which no encoding keeps from naming another endpoint.
std::string pathSegment(const std::string& text);

}  // namespace vitrel::app::api
