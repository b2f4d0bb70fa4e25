/*
 * Reads and writes a configuration update: the terminal's id, a key and the nested settings. All
 * three are required, while the settings inside "data" may each be missing. Reading stops at the
 * first field that fails, in that order.
 */
#include "app/models/queue/UpdateConfigData.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using namespace support::format;

namespace {

// Only a missing value is refused here; empty text passes.
std::string requiredText(JsonValueRef object, std::string_view key) {
    auto text = readOptionalText(object, key);
    if (!text) throw JsonFormatError(std::string(key), "missing");
    return std::move(*text);
}

// The same reading as TerminalConfigData::fromJson, straight from the message.
TerminalConfigData configData(JsonValueRef json) {
    std::optional<std::int64_t> timeout;
    // The key is looked up first because readInteger would turn a missing one into 0, and an
    // absent time-out must stay distinct from a time-out of 0.
    if (findField(json, "session_timeout_minutes")) {
        timeout = readInteger(json, "session_timeout_minutes", 0);
    }
    return TerminalConfigData(timeout, readOptionalText(json, "settings_pin"));
}

}  // namespace

UpdateConfigData::UpdateConfigData(std::string terminalId, std::string key, TerminalConfigData data)
    : m_terminalId(std::move(terminalId)), m_key(std::move(key)), m_data(std::move(data)) {}

UpdateConfigData UpdateConfigData::fromValue(JsonValueRef json) {
    requireObject(json, "");
    std::string terminalId = requiredText(json, "terminal_id");
    std::string key = requiredText(json, "key");
    auto data = readOptionalObject(json, "data", &configData);
    if (!data) throw JsonFormatError("data", "missing");
    return UpdateConfigData(std::move(terminalId), std::move(key), std::move(*data));
}

Json UpdateConfigData::toJson() const {
    Json json = Json::object();
    json["terminal_id"] = m_terminalId;
    json["key"] = m_key;
    // "data" is written even when no setting is present, as {}, because the reader insists on the
    // key.
    json["data"] = m_data.toJson();
    return json;
}

}  // namespace vitrel::app::models
