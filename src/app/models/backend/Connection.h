#pragma once
// Where the display's tasks go: the POS terminal's id and the plug-in component to address.

#include <string>

#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::models {

class Connection : public support::format::JsonSerializableModel {
public:
    Connection(std::string terminalId, std::string componentName);

    /// "terminal_id" and "component_name" are required.
    static Connection fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "Connection"; }

    const std::string& terminalId() const { return m_terminalId; }
    const std::string& componentName() const { return m_componentName; }

private:
    std::string m_terminalId;
    std::string m_componentName;
};

}  // namespace vitrel::app::models
