#pragma once
// The backend's error answers as the display reads them: "error_code" is the key (a code that is
// not text, such as 404, by its JSON text), the first non-blank text of "error" and "detail" is
// the message, else the `errorUnknown` text.

#include <optional>
#include <string>

#include "support/format/Json.h"
#include "support/rest/RequestExceptionMapperBase.h"

namespace vitrel::app::api {

class RequestExceptionMapper : public support::rest::RequestExceptionMapperBase {
public:
    /// Never throws for any body.
    support::rest::RequestException instanceException(
        const support::rest::HttpResponse& response) const override;

    /// The error key of a body (after decoding a text body as JSON where it can be).
    static std::optional<std::string> errorKey(const support::format::Json& body);
    /// The first of "error" and "detail" that is text and not blank; nothing otherwise.
    static std::optional<std::string> errorText(const support::format::Json& body);
};

}  // namespace vitrel::app::api
