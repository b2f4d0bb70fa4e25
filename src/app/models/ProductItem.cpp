/*
 * Converts a product and its modifiers between JSON and exact decimals, and computes its price
 * with and without the modifiers.
 */
#include "app/models/ProductItem.h"

#include "support/format/DecimalConverter.h"
#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using namespace support::format;

ProductItem ProductItem::fromValue(JsonValueRef json) {
    requireObject(json, "");
    ProductItem item;
    item.m_name = readText(json, "name");
    item.m_quantity = readDecimal(json, "quantity");
    item.m_price = readDecimal(json, "price");
    item.m_modifiers = readList(json, "modifiers", &ModifierItem::fromValue);
    return item;
}

Json ProductItem::toJson() const {
    Json json = Json::object();
    json["name"] = m_name;
    json["quantity"] = DecimalConverter::toJson(m_quantity);
    json["price"] = DecimalConverter::toJson(m_price);
    Json modifiers = Json::array();
    for (const auto& modifier : m_modifiers) modifiers.push_back(modifier.toJson());
    json["modifiers"] = std::move(modifiers);
    return json;
}

Decimal ProductItem::getTotalPrice() const {
    // Modifiers are priced per unit of product: 2 × (5.00 + 1.00) = 12.00, while getDishTotalPrice
    // gives 10.00 for the same product.
    return m_quantity * (m_price + models::getTotalPrice(m_modifiers));
}

Decimal ProductItem::getDishTotalPrice() const {
    return m_quantity * m_price;
}

// The four conditions must hold together: a nameless, free product with quantity 2, or with one
// modifier, is not empty. A default-built ProductItem is.
bool ProductItem::isEmpty() const {
    return m_name.empty() && m_modifiers.empty() &&
           (m_quantity.isZero() || m_quantity == Decimal(1)) && m_price.isZero();
}

}  // namespace vitrel::app::models
