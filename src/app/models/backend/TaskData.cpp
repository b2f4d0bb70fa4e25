#include "app/models/backend/TaskData.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using support::format::Json;
using namespace support::format;

TaskData::TaskData(std::string method, std::int64_t relativeExpiration, TaskPayload payload)
    : m_method(std::move(method)),
      m_relativeExpiration(relativeExpiration),
      m_payload(std::move(payload)) {}

TaskData TaskData::fromJson(const Json& json) {
    constexpr const char* r = "TaskData";
    const Json& o = recordObject(json, r);
    // Braces: the fields are read in table order, so the first bad key is the one named.
    return TaskData{
        textOr(o, "method", r, {}), integerOr(o, "relative_expiration", r, 0),
        TaskPayload::fromJson(optionalObject(o, "payload", r).value_or(Json::object()))};
}

Json TaskData::toJson() const {
    Json j = Json::object();
    j["method"] = m_method;
    j["relative_expiration"] = m_relativeExpiration;
    j["payload"] = m_payload.toJson();
    return j;
}

}  // namespace vitrel::app::models
