#include "app/api/pipeline/RequestExceptionMapper.h"

#include <QString>

#include "app/api/pipeline/RequestSupport.h"
#include "support/format/OutsideJson.h"
#include "support/rest/Masking.h"

namespace vitrel::app::api {

using support::format::Json;
using support::rest::Masking;

namespace {

// A text body is read as JSON when it is JSON; otherwise it stays text.
Json decoded(const Json& body) {
    if (body.is_string()) {
        if (auto parsed = support::format::tryParseOutsideJson(body.get<std::string>()))
            return *parsed;
    }
    return body;
}

bool isBlank(const std::string& text) {
    return QString::fromStdString(text).trimmed().isEmpty();
}

}  // namespace

std::optional<std::string> RequestExceptionMapper::errorKey(const Json& body) {
    if (body.is_null()) return std::nullopt;
    const Json document = decoded(body);
    if (document.is_object() && document.contains("error_code")) {
        const Json& code = document.at("error_code");
        if (code.is_null()) return std::nullopt;
        if (code.is_string()) return code.get<std::string>();
        // Some services send the code as a number (404): its JSON text is the key, so the
        // answer keeps its message and its key instead of ending as an internal error.
        return support::format::dumpJson(Masking::json(code));
    }
    if (document.is_string()) return Masking::text(document.get<std::string>());
    return support::format::dumpJson(Masking::json(document));
}

std::optional<std::string> RequestExceptionMapper::errorText(const Json& body) {
    const Json document = decoded(body);
    if (!document.is_object()) return std::nullopt;
    for (const char* key : {"error", "detail"}) {
        if (!document.contains(key)) continue;
        const Json& value = document.at(key);
        if (value.is_string() && !isBlank(value.get<std::string>()))
            return value.get<std::string>();
    }
    return std::nullopt;
}

support::rest::RequestException RequestExceptionMapper::instanceException(
    const support::rest::HttpResponse& response) const {
    std::optional<std::string> key = errorKey(response.data);
    std::string displayText = errorText(response.data).value_or(RequestSupport::generalErrorText());
    return support::rest::RequestException(response, std::move(displayText), std::move(key));
}

}  // namespace vitrel::app::api
