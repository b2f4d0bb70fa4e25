#pragma once
// The display's broker account, as the terminals service hands it out. The password is a secret.

#include <optional>
#include <string>

#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::models {

class RabbitMQConfig : public support::format::JsonSerializableModel {
public:
    RabbitMQConfig(std::string user, std::string password, std::string vhost, std::string host,
                   std::string port, std::optional<bool> tls = std::nullopt);

    /// All five keys are required and must be text, the port included. "tls", when the reply
    /// carries it, is read as a yes/no (asBool: true, "true", 1, ...; anything else is absent).
    static RabbitMQConfig fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "RabbitMQConfig"; }

    const std::string& user() const { return m_user; }
    const std::string& password() const { return m_password; }
    const std::string& vhost() const { return m_vhost; }
    const std::string& host() const { return m_host; }
    const std::string& port() const { return m_port; }
    /// Whether the broker is to be reached over TLS, when the reply says.
    std::optional<bool> tls() const { return m_tls; }

private:
    std::string m_user;
    std::string m_password;
    std::string m_vhost;
    std::string m_host;
    std::string m_port;
    std::optional<bool> m_tls;
};

}  // namespace vitrel::app::models
