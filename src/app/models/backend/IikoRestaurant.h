#pragma once
// The restaurant named in a pairing payload; its name is shown when staff confirm a pairing.

#include <string>

#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::models {

class IikoRestaurant : public support::format::JsonSerializableModel {
public:
    IikoRestaurant(std::string name, std::string companyName, std::string address);

    /// "name", "company_name" and "address" are required.
    static IikoRestaurant fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "IikoRestaurant"; }

    const std::string& name() const { return m_name; }
    const std::string& companyName() const { return m_companyName; }
    const std::string& address() const { return m_address; }

private:
    std::string m_name;
    std::string m_companyName;
    std::string m_address;
};

}  // namespace vitrel::app::models
