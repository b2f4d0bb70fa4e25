#include "app/api/clients/ResponseBody.h"

#include "support/rest/HttpResponse.h"

namespace vitrel::app::api {

using support::format::Json;
using support::format::JsonFormatError;

Json responseJson(const support::rest::HttpResponse& response) {
    if (response.data.is_structured()) return response.data;
    if (response.body.isEmpty()) throw JsonFormatError("the answer has no body");
    auto json = Json::parse(response.body.constBegin(), response.body.constEnd(), nullptr, false);
    if (json.is_discarded()) throw JsonFormatError("the answer is not JSON");
    return json;
}

}  // namespace vitrel::app::api
