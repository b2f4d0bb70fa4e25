/*
 * Decodes an order by handing its lines, loyalty data and client to their own decoders, writes it
 * back the same way, and sums the line totals.
 */
#include "app/models/Order.h"

#include "support/format/DecimalConverter.h"
#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using namespace support::format;

Order Order::fromValue(JsonValueRef json) {
    requireObject(json, "");
    Order order;
    order.m_orderItems = readList(json, "orderItems", &OrderItem::fromValue);
    order.m_id = readText(json, "id");
    order.m_number = readInteger(json, "number", -1);
    // A missing loyalty block becomes a default one, so callers need no presence check. After a
    // round trip it appears as a full object of defaults, whereas a missing client stays missing.
    order.m_loyalty = readOptionalObject(json, "loyalty", &Loyalty::fromValue).value_or(Loyalty());
    order.m_client = readOptionalObject(json, "client", &Client::fromValue);
    order.m_discountAmount = readDecimal(json, "discountAmount");
    order.m_status = readText(json, "status");
    return order;
}

Json Order::toJson() const {
    Json json = Json::object();
    Json items = Json::array();
    for (const auto& item : m_orderItems) items.push_back(item.toJson());
    json["orderItems"] = std::move(items);
    json["id"] = m_id;
    // The -1 fallback is written out too and reads back as the same value.
    json["number"] = m_number;
    json["loyalty"] = m_loyalty.toJson();
    if (m_client) json["client"] = m_client->toJson();
    json["discountAmount"] = DecimalConverter::toJson(m_discountAmount);
    json["status"] = m_status;
    return json;
}

Decimal Order::getTotalPrice() const {
    Decimal total;
    for (const auto& item : m_orderItems) total += item.getTotalPrice();
    return total;
}

}  // namespace vitrel::app::models
