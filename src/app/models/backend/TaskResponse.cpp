/*
 * Carries one task record between JSON and typed fields, keeping its payload and result as raw
 * JSON because no model is applied to them here. Both may be absent, and toJson then omits their
 * keys instead of writing null.
 */
#include "app/models/backend/TaskResponse.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using support::format::Json;
using namespace support::format;

// Several neighbouring parameters are plain strings, so swapped arguments would still compile;
// keep this order in step with the list in fromJson.
TaskResponse::TaskResponse(std::string id, std::string terminalId, std::string componentKey,
                           std::int64_t relativeExpiration, std::string method,
                           std::optional<Json> payload, std::int64_t status,
                           std::optional<Json> result, std::string updatedAt, std::string createdAt)
    : m_id(std::move(id)),
      m_terminalId(std::move(terminalId)),
      m_componentKey(std::move(componentKey)),
      m_relativeExpiration(relativeExpiration),
      m_method(std::move(method)),
      m_payload(std::move(payload)),
      m_status(status),
      m_result(std::move(result)),
      m_updatedAt(std::move(updatedAt)),
      m_createdAt(std::move(createdAt)) {}

TaskResponse TaskResponse::fromJson(const Json& json) {
    constexpr const char* r = "TaskResponse";
    const Json& o = recordObject(json, r);
    // Braces: the fields are read in table order, so the first bad key is the one named.
    return TaskResponse{requiredText(o, "id", r),
                        requiredText(o, "terminal_id", r),
                        requiredText(o, "component_key", r),
                        requiredInteger(o, "relative_expiration", r),
                        requiredText(o, "method", r),
                        optionalObject(o, "payload", r),
                        requiredInteger(o, "status", r),
                        optionalAny(o, "result", r),
                        requiredText(o, "updated_at", r),
                        requiredText(o, "created_at", r)};
}

Json TaskResponse::toJson() const {
    Json j = Json::object();
    j["id"] = m_id;
    j["terminal_id"] = m_terminalId;
    j["component_key"] = m_componentKey;
    j["relative_expiration"] = m_relativeExpiration;
    j["method"] = m_method;
    // A payload that arrived as null is held as no value, so its key disappears when the record is
    // written again.
    if (m_payload) j["payload"] = *m_payload;
    // The number is passed on as received; no range or meaning is checked in this class.
    j["status"] = m_status;
    // Only presence counts, so a result of 0, false or an empty list is still written.
    if (m_result) j["result"] = *m_result;
    j["updated_at"] = m_updatedAt;
    j["created_at"] = m_createdAt;
    return j;
}

}  // namespace vitrel::app::models
