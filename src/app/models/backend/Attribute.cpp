#include "app/models/backend/Attribute.h"

#include "app/models/backend/BackendJson.h"

namespace vitrel::app::models {

using support::format::Json;
using namespace backendjson;

Attribute::Attribute(std::string key, std::string value)
    : m_key(std::move(key)), m_value(std::move(value)) {}

Attribute Attribute::fromJson(const Json& json) {
    constexpr const char* r = "Attribute";
    const Json& o = object(json, r);
    // Braces: the fields are read in table order, so the first bad key is the one named.
    return Attribute{textOr(o, "key", r, {}), textOr(o, "value", r, {})};
}

Json Attribute::toJson() const {
    Json j = Json::object();
    j["key"] = m_key;
    j["value"] = m_value;
    return j;
}

}  // namespace vitrel::app::models
