/*
 * Maps the broker account to and from JSON, with five required text fields and one optional flag.
 * The flag has three states, unset, false and true, and toJson keeps unset apart from false by
 * leaving the key out.
 */
#include "app/models/backend/RabbitMQConfig.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using support::format::Json;
using namespace support::format;

RabbitMQConfig::RabbitMQConfig(std::string user, std::string password, std::string vhost,
                               std::string host, std::string port, std::optional<bool> tls)
    : m_user(std::move(user)),
      m_password(std::move(password)),
      m_vhost(std::move(vhost)),
      m_host(std::move(host)),
      m_port(std::move(port)),
      m_tls(tls) {}

RabbitMQConfig RabbitMQConfig::fromJson(const Json& json) {
    constexpr const char* r = "RabbitMQConfig";
    const Json& o = recordObject(json, r);
    // Braces: the fields are read in table order, so the first bad key is the one named.
    RabbitMQConfig config{requiredText(o, "user", r), requiredText(o, "password", r),
                          requiredText(o, "vhost", r), requiredText(o, "host", r),
                          requiredText(o, "port", r)};
    // Runs after the required fields, so a bad one of those is reported first. Without the key,
    // m_tls keeps the constructor's default of no value.
    if (const Json* tls = findJson(o, "tls")) config.m_tls = asBool(*tls);
    return config;
}

Json RabbitMQConfig::toJson() const {
    Json j = Json::object();
    j["user"] = m_user;
    j["password"] = m_password;
    j["vhost"] = m_vhost;
    j["host"] = m_host;
    j["port"] = m_port;
    // Tests presence, not the flag itself: a held false is still written.
    if (m_tls) j["tls"] = *m_tls;
    return j;
}

}  // namespace vitrel::app::models
