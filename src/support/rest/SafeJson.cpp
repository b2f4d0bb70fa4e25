#include "support/rest/SafeJson.h"

namespace vitrel::support::rest {

using format::Json;

namespace {

struct TooDeep {};

}  // namespace

std::optional<Json> SafeJson::parse(std::string_view text) {
    try {
        Json::parser_callback_t limit = [](int depth, Json::parse_event_t, Json&) {
            if (depth > static_cast<int>(kMaxDepth)) throw TooDeep{};
            return true;
        };
        Json value = Json::parse(text.begin(), text.end(), limit);
        return value;
    } catch (const TooDeep&) {
        return std::nullopt;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

std::string SafeJson::dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace vitrel::support::rest
