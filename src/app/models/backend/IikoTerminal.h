#pragma once
// The POS terminal named in a pairing payload.

#include <string>

#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::models {

class IikoTerminal : public support::format::JsonSerializableModel {
public:
    IikoTerminal(std::string id, std::string name);

    /// "id" and "name" are required.
    static IikoTerminal fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "IikoTerminal"; }

    const std::string& id() const { return m_id; }
    const std::string& name() const { return m_name; }

private:
    std::string m_id;
    std::string m_name;
};

}  // namespace vitrel::app::models
