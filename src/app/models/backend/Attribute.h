#pragma once
// One key/value attribute the display reports about itself when it connects.

#include <string>

#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::models {

class Attribute : public support::format::JsonSerializableModel {
public:
    Attribute(std::string key, std::string value);

    /// Missing keys read as empty text.
    static Attribute fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "Attribute"; }

    const std::string& key() const { return m_key; }
    const std::string& value() const { return m_value; }

private:
    std::string m_key;
    std::string m_value;
};

}  // namespace vitrel::app::models
