/*
 * Reads the connect answer into typed parts and writes it back under the same six keys. The broker
 * account and terminal configuration go through their own models, while the two lists stay as raw
 * JSON. An exception from a nested reader passes straight through, so a caller gets a complete
 * object or none.
 */
#include "app/models/backend/ConnectResponse.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using support::format::Json;
using namespace support::format;

// Nothing is checked here: that both Json arguments are lists is ensured only by fromJson.
ConnectResponse::ConnectResponse(std::string id, std::int64_t number, RabbitMQConfig rabbitMqConfig,
                                 TerminalConfig config, Json attributes, Json tasks)
    : m_id(std::move(id)),
      m_number(number),
      m_rabbitMqConfig(std::move(rabbitMqConfig)),
      m_config(std::move(config)),
      m_attributes(std::move(attributes)),
      m_tasks(std::move(tasks)) {}

ConnectResponse ConnectResponse::fromJson(const Json& json) {
    constexpr const char* r = "ConnectResponse";
    const Json& o = recordObject(json, r);
    // Braces: the fields are read in table order, so the first bad key is the one named.
    return ConnectResponse{requiredText(o, "id", r),
                           requiredInteger(o, "number", r),
                           RabbitMQConfig::fromJson(requiredObject(o, "rabbit_mq_config", r)),
                           TerminalConfig::fromJson(requiredObject(o, "config", r)),
                           requiredList(o, "attributes", r),
                           requiredList(o, "tasks", r)};
}

Json ConnectResponse::toJson() const {
    Json j = Json::object();
    j["id"] = m_id;
    j["number"] = m_number;
    j["rabbit_mq_config"] = m_rabbitMqConfig.toJson();
    j["config"] = m_config.toJson();
    j["attributes"] = m_attributes;
    j["tasks"] = m_tasks;
    return j;
}

// Copies the whole object first, broker password included, then replaces the configuration; the
// original is left unchanged.
ConnectResponse ConnectResponse::copyWith(TerminalConfig config) const {
    ConnectResponse copy = *this;
    copy.m_config = std::move(config);
    return copy;
}

}  // namespace vitrel::app::models
