#pragma once
// The terminal group named in a pairing payload.

#include <string>

#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::models {

class IikoTerminalGroup : public support::format::JsonSerializableModel {
public:
    IikoTerminalGroup(std::string id, std::string name);

    /// "id" and "name" are required.
    static IikoTerminalGroup fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "IikoTerminalGroup"; }

    const std::string& id() const { return m_id; }
    const std::string& name() const { return m_name; }

private:
    std::string m_id;
    std::string m_name;
};

}  // namespace vitrel::app::models
