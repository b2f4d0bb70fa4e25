#include "app/models/backend/Attribute.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using support::format::Json;
using namespace support::format;

Attribute::Attribute(std::string key, std::string value)
    : m_key(std::move(key)), m_value(std::move(value)) {}

Attribute Attribute::fromJson(const Json& json) {
    constexpr const char* r = "Attribute";
    const Json& o = recordObject(json, r);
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
