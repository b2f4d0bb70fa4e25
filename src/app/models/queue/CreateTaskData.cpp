/*
 * Reads a queued task from a JSON value and writes it back under the same keys. The reader gathers
 * the fields in local variables and constructs the task at the end, so a bad field throws before
 * any task exists. The payload is handed to AppContext, and the creation time goes through
 * IsoDateTime in both directions.
 */
#include "app/models/queue/CreateTaskData.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using namespace support::format;

CreateTaskData::CreateTaskData(std::string id, std::string terminalId, std::string componentKey,
                               std::int64_t relativeExpiration, std::string method,
                               AppContext payload, std::optional<IsoDateTime> createdAt)
    : m_id(std::move(id)),
      m_terminalId(std::move(terminalId)),
      m_componentKey(std::move(componentKey)),
      m_relativeExpiration(relativeExpiration),
      m_method(std::move(method)),
      m_payload(std::move(payload)),
      m_createdAt(createdAt) {}

CreateTaskData CreateTaskData::fromValue(JsonValueRef json) {
    requireObject(json, "");
    // Fields are read in the order of the record, so the first bad key is the one named.
    std::string id = readText(json, "id");
    std::string terminalId = readText(json, "terminal_id");
    std::string componentKey = readText(json, "component_key");
    // The last argument is the value for a missing key, so a task without an expiry and one with
    // an expiry of 0 look the same afterwards.
    const std::int64_t relativeExpiration = readInteger(json, "relative_expiration", 0);
    std::string method = readText(json, "method");
    const auto payload = readOptionalObject(json, "payload", &AppContext::fromValue);
    // Unlike the text fields, the payload has no empty default to fall back on.
    if (!payload) throw JsonFormatError("payload", "missing");
    std::optional<IsoDateTime> createdAt;
    if (const auto text = readOptionalText(json, "created_at")) {
        // Parsing reports failure by an empty optional, which would look like an absent key; the
        // throw keeps the two cases apart.
        createdAt = IsoDateTime::parse(*text);
        if (!createdAt) throw JsonFormatError("created_at", "not an ISO 8601 date-time");
    }
    return CreateTaskData(std::move(id), std::move(terminalId), std::move(componentKey),
                          relativeExpiration, std::move(method), *payload, createdAt);
}

Json CreateTaskData::toJson() const {
    Json json = Json::object();
    json["id"] = m_id;
    json["terminal_id"] = m_terminalId;
    json["component_key"] = m_componentKey;
    json["relative_expiration"] = m_relativeExpiration;
    json["method"] = m_method;
    json["payload"] = m_payload.toJson();
    // The text is formatted anew, so a time received as "13:00+03:00" goes out as 10:00 with "Z".
    if (m_createdAt) json["created_at"] = m_createdAt->toIsoString();
    return json;
}

}  // namespace vitrel::app::models
