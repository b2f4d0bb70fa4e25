/*
 * Converts a recommended product between JSON and its fields, with price and weight held as
 * decimals.
 */
#include "app/models/Recommendation.h"

#include "support/format/DecimalConverter.h"
#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using namespace support::format;

Recommendation Recommendation::fromValue(JsonValueRef json) {
    requireObject(json, "");
    Recommendation r;
    r.m_name = readText(json, "name");
    r.m_tags = readTextList(json, "tags");
    r.m_imageUrl = readText(json, "imageUrl");
    r.m_price = readDecimal(json, "price");
    // The weight and its weightType are read independently: neither is checked against the other
    // or converted, so code that shows a weight must take both.
    r.m_weight = readDecimal(json, "weight");
    r.m_weightType = readText(json, "weightType");
    return r;
}

Json Recommendation::toJson() const {
    Json json = Json::object();
    json["name"] = m_name;
    json["tags"] = m_tags;
    json["imageUrl"] = m_imageUrl;
    // Decimals go out through DecimalConverter, as in the other models, so their JSON form is
    // decided in one place.
    json["price"] = DecimalConverter::toJson(m_price);
    json["weight"] = DecimalConverter::toJson(m_weight);
    json["weightType"] = m_weightType;
    return json;
}

}  // namespace vitrel::app::models
