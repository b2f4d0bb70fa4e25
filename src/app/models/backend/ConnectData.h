#pragma once
// Body of the connect request: the attributes the display reports about itself.

#include <string>
#include <vector>

#include "app/models/backend/Attribute.h"

namespace vitrel::app::models {

class ConnectData : public support::format::JsonSerializableModel {
public:
    explicit ConnectData(std::vector<Attribute> attributes);

    /// A missing "attributes" reads as an empty list.
    static ConnectData fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "ConnectData"; }

    const std::vector<Attribute>& attributes() const { return m_attributes; }

private:
    std::vector<Attribute> m_attributes;
};

}  // namespace vitrel::app::models
