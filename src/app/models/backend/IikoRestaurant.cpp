#include "app/models/backend/IikoRestaurant.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using support::format::Json;
using namespace support::format;

IikoRestaurant::IikoRestaurant(std::string name, std::string companyName, std::string address)
    : m_name(std::move(name)),
      m_companyName(std::move(companyName)),
      m_address(std::move(address)) {}

IikoRestaurant IikoRestaurant::fromJson(const Json& json) {
    constexpr const char* r = "IikoRestaurant";
    const Json& o = recordObject(json, r);
    // Braces: the fields are read in table order, so the first bad key is the one named.
    return IikoRestaurant{requiredText(o, "name", r), requiredText(o, "company_name", r),
                          requiredText(o, "address", r)};
}

Json IikoRestaurant::toJson() const {
    Json j = Json::object();
    j["name"] = m_name;
    j["company_name"] = m_companyName;
    j["address"] = m_address;
    return j;
}

}  // namespace vitrel::app::models
