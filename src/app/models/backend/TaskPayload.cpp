#include "app/models/backend/TaskPayload.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using support::format::Json;
using namespace support::format;

TaskPayload::TaskPayload(std::string terminalId, std::string deviceName, std::string componentKey)
    : m_terminalId(std::move(terminalId)),
      m_deviceName(std::move(deviceName)),
      m_componentKey(std::move(componentKey)) {}

TaskPayload TaskPayload::fromJson(const Json& json) {
    constexpr const char* r = "TaskPayload";
    const Json& o = recordObject(json, r);
    // Braces: the fields are read in table order, so the first bad key is the one named.
    return TaskPayload{textOr(o, "terminal_id", r, {}), textOr(o, "device_name", r, {}),
                       textOr(o, "component_key", r, {})};
}

Json TaskPayload::toJson() const {
    Json j = Json::object();
    j["terminal_id"] = m_terminalId;
    j["device_name"] = m_deviceName;
    j["component_key"] = m_componentKey;
    return j;
}

}  // namespace vitrel::app::models
