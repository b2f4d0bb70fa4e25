#pragma once
// The order open at the POS: its lines, loyalty data and client.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/models/Client.h"
#include "app/models/Loyalty.h"
#include "app/models/OrderItem.h"
#include "support/format/Decimal.h"
#include "support/format/JsonSerializableModel.h"
#include "support/format/JsonValueRef.h"

namespace vitrel::app::models {

class Order : public support::format::JsonSerializableModel {
public:
    Order() = default;

    /// Throws support::format::JsonFormatError on a value of the wrong type.
    static Order fromJson(const support::format::Json& json) { return fromValue(json); }
    /// The same from either a Json tree or a JsonTape.
    static Order fromValue(support::format::JsonValueRef json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "Order"; }

    /// Order lines, in POS order.
    const std::vector<OrderItem>& orderItems() const { return m_orderItems; }
    const std::string& id() const { return m_id; }
    /// Number as shown at the POS; -1 when the POS sent none.
    std::int64_t number() const { return m_number; }
    const Loyalty& loyalty() const { return m_loyalty; }
    const std::optional<Client>& client() const { return m_client; }
    /// Total discount; shown apart, never taken off getTotalPrice.
    const support::format::Decimal& discountAmount() const { return m_discountAmount; }
    /// POS order status; "Closed" means paid.
    const std::string& status() const { return m_status; }

    bool isPayed() const { return m_status == "Closed"; }
    /// Sum of the line totals, exact.
    support::format::Decimal getTotalPrice() const;

private:
    std::vector<OrderItem> m_orderItems;
    std::string m_id;
    std::int64_t m_number = -1;
    Loyalty m_loyalty;
    std::optional<Client> m_client;
    support::format::Decimal m_discountAmount;
    std::string m_status;
};

}  // namespace vitrel::app::models
