/*
 * Gets the JSON out of an answer, from the data already parsed or else from the raw body.
 */
#include "app/api/clients/ResponseBody.h"

#include "support/format/OutsideJson.h"
#include "support/rest/HttpResponse.h"

namespace vitrel::app::api {

using support::format::Json;
using support::format::JsonFormatError;

Json responseJson(const support::rest::HttpResponse& response) {
    // Only an object or array counts as parsed; null, text or a number falls through to the raw
    // body.
    if (response.data.is_structured()) return response.data;
    if (response.body.isEmpty()) throw JsonFormatError("the answer has no body");
    try {
        return support::format::parseOutsideJson(std::string_view(
            response.body.constData(), static_cast<std::size_t>(response.body.size())));
    } catch (const JsonFormatError&) {
        throw JsonFormatError("the answer is not JSON");
    }
}

}  // namespace vitrel::app::api
