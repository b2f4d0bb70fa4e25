#pragma once
// The product of an order line: name, quantity, unit price and its own modifiers.

#include <string>
#include <vector>

#include "app/models/ModifierItem.h"
#include "support/format/Decimal.h"
#include "support/format/JsonSerializableModel.h"
#include "support/format/JsonValueRef.h"

namespace vitrel::app::models {

class ProductItem : public support::format::JsonSerializableModel {
public:
    /// An empty product: no name, quantity 0, price 0, no modifiers.
    ProductItem() = default;

    /// Throws support::format::JsonFormatError on a value of the wrong type.
    static ProductItem fromJson(const support::format::Json& json) { return fromValue(json); }
    /// The same from either a Json tree or a JsonTape.
    static ProductItem fromValue(support::format::JsonValueRef json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "ProductItem"; }

    const std::string& name() const { return m_name; }
    const support::format::Decimal& quantity() const { return m_quantity; }
    const support::format::Decimal& price() const { return m_price; }
    const std::vector<ModifierItem>& modifiers() const { return m_modifiers; }

    /// quantity × (price + total of the modifiers).
    support::format::Decimal getTotalPrice() const;
    /// quantity × price, modifiers left out.
    support::format::Decimal getDishTotalPrice() const;
    /// A placeholder the POS sends in place of a product: no name, no modifiers, quantity 0 or 1,
    /// price 0.
    bool isEmpty() const;

private:
    std::string m_name;
    support::format::Decimal m_quantity;
    support::format::Decimal m_price;
    std::vector<ModifierItem> m_modifiers;
};

}  // namespace vitrel::app::models
