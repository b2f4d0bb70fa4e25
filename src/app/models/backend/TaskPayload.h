#pragma once
// Payload of a task sent to the POS terminal: who the display is and which component it is.

#include <string>

#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::models {

class TaskPayload : public support::format::JsonSerializableModel {
public:
    TaskPayload(std::string terminalId, std::string deviceName, std::string componentKey);

    /// Missing keys read as empty text.
    static TaskPayload fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "TaskPayload"; }

    /// The display's own terminal id.
    const std::string& terminalId() const { return m_terminalId; }
    const std::string& deviceName() const { return m_deviceName; }
    const std::string& componentKey() const { return m_componentKey; }

private:
    std::string m_terminalId;
    std::string m_deviceName;
    std::string m_componentKey;
};

}  // namespace vitrel::app::models
