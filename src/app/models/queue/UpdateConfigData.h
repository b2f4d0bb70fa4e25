#pragma once
// New terminal configuration for this display, as carried by an "update_config" queue message.

#include <string>

#include "app/models/backend/TerminalConfigData.h"
#include "support/format/JsonSerializableModel.h"
#include "support/format/JsonValueRef.h"

namespace vitrel::app::models {

class UpdateConfigData : public support::format::JsonSerializableModel {
public:
    UpdateConfigData(std::string terminalId, std::string key, TerminalConfigData data);

    /// "terminal_id", "key" (text) and "data" (object) are all required.
    static UpdateConfigData fromJson(const support::format::Json& json) { return fromValue(json); }
    static UpdateConfigData fromValue(support::format::JsonValueRef json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "UpdateConfigData"; }

    /// Id of the display the update is addressed to.
    const std::string& terminalId() const { return m_terminalId; }
    /// Component key the update is addressed to.
    const std::string& key() const { return m_key; }
    const TerminalConfigData& data() const { return m_data; }

private:
    std::string m_terminalId;
    std::string m_key;
    TerminalConfigData m_data;
};

}  // namespace vitrel::app::models
