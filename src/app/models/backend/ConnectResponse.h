#pragma once
// The terminals service's answer to connect: the display's registration, its broker account and
// the terminal configuration. Holds the broker password, so it is a secret as a whole.

#include <cstdint>
#include <string>

#include "app/models/backend/RabbitMQConfig.h"
#include "app/models/backend/TerminalConfig.h"

namespace vitrel::app::models {

class ConnectResponse : public support::format::JsonSerializableModel {
public:
    ConnectResponse(std::string id, std::int64_t number, RabbitMQConfig rabbitMqConfig,
                    TerminalConfig config, support::format::Json attributes,
                    support::format::Json tasks);

    /// All six keys are required; "attributes" and "tasks" must be lists and are kept unchanged.
    static ConnectResponse fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "ConnectResponse"; }

    const std::string& id() const { return m_id; }
    std::int64_t number() const { return m_number; }
    const RabbitMQConfig& rabbitMqConfig() const { return m_rabbitMqConfig; }
    const TerminalConfig& config() const { return m_config; }
    const support::format::Json& attributes() const { return m_attributes; }
    const support::format::Json& tasks() const { return m_tasks; }

    /// A copy with another terminal configuration.
    ConnectResponse copyWith(TerminalConfig config) const;

private:
    std::string m_id;
    std::int64_t m_number;
    RabbitMQConfig m_rabbitMqConfig;
    TerminalConfig m_config;
    support::format::Json m_attributes;
    support::format::Json m_tasks;
};

}  // namespace vitrel::app::models
