/*
 * Converts a modifier between JSON and exact decimals, and totals a list of them for the product
 * and order line totals.
 */
#include "app/models/ModifierItem.h"

#include "support/format/DecimalConverter.h"
#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using namespace support::format;

ModifierItem ModifierItem::fromValue(JsonValueRef json) {
    requireObject(json, "");
    ModifierItem item;
    item.m_name = readText(json, "name");
    item.m_quantity = readDecimal(json, "quantity");
    item.m_price = readDecimal(json, "price");
    return item;
}

Json ModifierItem::toJson() const {
    Json json = Json::object();
    json["name"] = m_name;
    json["quantity"] = DecimalConverter::toJson(m_quantity);
    json["price"] = DecimalConverter::toJson(m_price);
    return json;
}

Decimal getTotalPrice(const std::vector<ModifierItem>& modifiers) {
    Decimal total;
    // Each modifier counts by its own quantity: 2 at 1.50 and 1 at 0.30 give 3.30. Any quantity of
    // the product is left to the caller.
    for (const auto& modifier : modifiers) total += modifier.price() * modifier.quantity();
    return total;
}

}  // namespace vitrel::app::models
