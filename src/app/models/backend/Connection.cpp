#include "app/models/backend/Connection.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using support::format::Json;
using namespace support::format;

Connection::Connection(std::string terminalId, std::string componentName)
    : m_terminalId(std::move(terminalId)), m_componentName(std::move(componentName)) {}

Connection Connection::fromJson(const Json& json) {
    constexpr const char* r = "Connection";
    const Json& o = recordObject(json, r);
    // Braces: the fields are read in table order, so the first bad key is the one named.
    return Connection{requiredText(o, "terminal_id", r), requiredText(o, "component_name", r)};
}

Json Connection::toJson() const {
    Json j = Json::object();
    j["terminal_id"] = m_terminalId;
    j["component_name"] = m_componentName;
    return j;
}

}  // namespace vitrel::app::models
