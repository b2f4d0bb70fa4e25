/*
 * Reads and writes two independent optional settings as one flat JSON object. Both directions use
 * the same keys, so fromJson can read back what toJson writes.
 */
#include "app/models/backend/TerminalConfigData.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using support::format::Json;
using namespace support::format;

TerminalConfigData::TerminalConfigData(std::optional<std::int64_t> sessionTimeoutMinutes,
                                       std::optional<std::string> settingsPin)
    : m_sessionTimeoutMinutes(sessionTimeoutMinutes), m_settingsPin(std::move(settingsPin)) {}

TerminalConfigData TerminalConfigData::fromJson(const Json& json) {
    constexpr const char* r = "TerminalConfigData";
    const Json& o = recordObject(json, r);
    // Braces: the fields are read in table order, so the first bad key is the one named.
    return TerminalConfigData{optionalInteger(o, "session_timeout_minutes", r),
                              optionalText(o, "settings_pin", r)};
}

Json TerminalConfigData::toJson() const {
    Json j = Json::object();
    // Presence is tested, not the value: a time-out of 0 is still written, and so is an empty PIN.
    // With neither set the result is {}.
    if (m_sessionTimeoutMinutes) j["session_timeout_minutes"] = *m_sessionTimeoutMinutes;
    if (m_settingsPin) j["settings_pin"] = *m_settingsPin;
    return j;
}

}  // namespace vitrel::app::models
