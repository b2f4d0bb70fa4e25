/*
 * Decodes and writes one order line and adds up its price from the product, the optional second
 * product and the line's modifiers.
 */
#include "app/models/OrderItem.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using namespace support::format;

OrderItem OrderItem::fromValue(JsonValueRef json) {
    requireObject(json, "");
    OrderItem item;
    item.m_itemType = readInteger(json, "itemType", 0);
    // Only the secondary product keeps its absence; a missing primary turns into an empty product
    // and toJson writes it out as one.
    item.m_primary =
        readOptionalObject(json, "primary", &ProductItem::fromValue).value_or(ProductItem());
    item.m_secondary = readOptionalObject(json, "secondary", &ProductItem::fromValue);
    item.m_modifiers = readList(json, "modifiers", &ModifierItem::fromValue);
    return item;
}

Json OrderItem::toJson() const {
    Json json = Json::object();
    json["itemType"] = m_itemType;
    json["primary"] = m_primary.toJson();
    if (m_secondary) json["secondary"] = m_secondary->toJson();
    Json modifiers = Json::array();
    for (const auto& modifier : m_modifiers) modifiers.push_back(modifier.toJson());
    json["modifiers"] = std::move(modifiers);
    return json;
}

Decimal OrderItem::getTotalPrice() const {
    Decimal total = m_primary.getTotalPrice();
    if (m_secondary) total += m_secondary->getTotalPrice();
    // The models:: prefix is needed because the member of the same name hides the free function.
    // With primary 12, secondary 3 and modifiers 0.50 the line gives 15.50; the products'
    // quantities do not multiply the line's modifiers.
    return total + models::getTotalPrice(m_modifiers);
}

}  // namespace vitrel::app::models
