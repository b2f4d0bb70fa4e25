#pragma once
// Turns an error answer into a RequestException; the application supplies the mapping.

#include "support/rest/RequestException.h"

namespace vitrel::support::rest {

class RequestExceptionMapperBase {
public:
    virtual ~RequestExceptionMapperBase() = default;
    /// May throw when the body cannot be mapped; the request then ends as an internal error.
    virtual RequestException instanceException(const HttpResponse& response) const = 0;
};

}  // namespace vitrel::support::rest
