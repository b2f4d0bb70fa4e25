#include "app/models/backend/TaskData.h"

#include "app/models/backend/BackendJson.h"

namespace vitrel::app::models {

using support::format::Json;
using support::format::JsonFormatError;
using namespace backendjson;

TaskData::TaskData(std::string method, std::int64_t relativeExpiration, TaskPayload payload)
    : m_method(std::move(method)),
      m_relativeExpiration(relativeExpiration),
      m_payload(std::move(payload)) {}

TaskData TaskData::fromJson(const Json& json) {
    constexpr const char* r = "TaskData";
    const Json& o = object(json, r);
    auto payload = TaskPayload({}, {}, {});
    if (auto it = o.find("payload"); it != o.end() && !it->is_null()) {
        if (!it->is_object()) throw JsonFormatError("TaskData \"payload\": must be an object");
        payload = TaskPayload::fromJson(*it);
    }
    return TaskData(textOr(o, "method", r, {}), integerOr(o, "relative_expiration", r, 0),
                    std::move(payload));
}

Json TaskData::toJson() const {
    Json j = Json::object();
    j["method"] = m_method;
    j["relative_expiration"] = m_relativeExpiration;
    j["payload"] = m_payload.toJson();
    return j;
}

}  // namespace vitrel::app::models
