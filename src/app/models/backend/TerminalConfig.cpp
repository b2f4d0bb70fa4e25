/*
 * Converts a terminal configuration to and from JSON, with the settings nested as one object under
 * "data". An absent or null "data" gives a configuration without settings, which is written back
 * as an empty object.
 */
#include "app/models/backend/TerminalConfig.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using support::format::Json;
using support::format::JsonFormatError;
using namespace support::format;

TerminalConfig::TerminalConfig(std::optional<TerminalConfigData> data) : m_data(std::move(data)) {}

TerminalConfig TerminalConfig::fromJson(const Json& json) {
    constexpr const char* r = "TerminalConfig";
    const Json& o = recordObject(json, r);
    auto it = o.find("data");
    if (it == o.end() || it->is_null()) return TerminalConfig();
    // Absent and null have already returned above, so what fails here is a value of another type,
    // such as text or an array.
    if (!it->is_object()) throw JsonFormatError("TerminalConfig \"data\": must be an object");
    return TerminalConfig{TerminalConfigData::fromJson(*it)};
}

Json TerminalConfig::toJson() const {
    Json j = Json::object();
    if (m_data) j["data"] = m_data->toJson();
    return j;
}

TerminalConfig TerminalConfig::copyWith(std::optional<TerminalConfigData> data) const {
    return TerminalConfig(std::move(data));
}

}  // namespace vitrel::app::models
