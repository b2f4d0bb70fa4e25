/*
 * Turns outside text into a JSON value and back, so that callers get an empty optional where the
 * parser throws a JsonFormatError.
 */
#include "support/rest/SafeJson.h"
#include "support/format/OutsideJson.h"

namespace vitrel::support::rest {

using format::Json;

std::optional<Json> SafeJson::parse(std::string_view text) {
    try {
        return format::parseOutsideJson(text);
    } catch (const format::JsonFormatError&) {
        return std::nullopt;
    }
}

std::string SafeJson::dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace vitrel::support::rest
