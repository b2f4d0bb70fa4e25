/*
 * Converts the connect request body between JSON and a list of attributes, handing each list
 * element to Attribute's own reader and writer in the order given.
 */
#include "app/models/backend/ConnectData.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using support::format::Json;
using support::format::JsonFormatError;
using namespace support::format;

ConnectData::ConnectData(std::vector<Attribute> attributes) : m_attributes(std::move(attributes)) {}

ConnectData ConnectData::fromJson(const Json& json) {
    constexpr const char* r = "ConnectData";
    const Json& o = recordObject(json, r);
    std::vector<Attribute> attributes;
    // A null value counts the same as a missing key, so both are written back by toJson as an
    // empty list.
    if (auto it = o.find("attributes"); it != o.end() && !it->is_null()) {
        if (!it->is_array()) throw JsonFormatError("ConnectData \"attributes\": must be a list");
        attributes.reserve(it->size());
        // An exception from one element abandons the whole read, so no partial list gets out.
        for (const auto& a : *it) attributes.push_back(Attribute::fromJson(a));
    }
    return ConnectData{std::move(attributes)};
}

Json ConnectData::toJson() const {
    Json list = Json::array();
    for (const auto& a : m_attributes) list.push_back(a.toJson());
    Json j = Json::object();
    j["attributes"] = std::move(list);
    return j;
}

}  // namespace vitrel::app::models
