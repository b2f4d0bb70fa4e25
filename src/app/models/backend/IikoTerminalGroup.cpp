#include "app/models/backend/IikoTerminalGroup.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using support::format::Json;
using namespace support::format;

IikoTerminalGroup::IikoTerminalGroup(std::string id, std::string name)
    : m_id(std::move(id)), m_name(std::move(name)) {}

IikoTerminalGroup IikoTerminalGroup::fromJson(const Json& json) {
    constexpr const char* r = "IikoTerminalGroup";
    const Json& o = recordObject(json, r);
    // Braces: the fields are read in table order, so the first bad key is the one named.
    return IikoTerminalGroup{requiredText(o, "id", r), requiredText(o, "name", r)};
}

Json IikoTerminalGroup::toJson() const {
    Json j = Json::object();
    j["id"] = m_id;
    j["name"] = m_name;
    return j;
}

}  // namespace vitrel::app::models
