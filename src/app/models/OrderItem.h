#pragma once
// One order line: the product, an optional second product and the line's own modifiers.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/models/ModifierItem.h"
#include "app/models/ProductItem.h"
#include "support/format/JsonSerializableModel.h"
#include "support/format/JsonValueRef.h"

namespace vitrel::app::models {

class OrderItem : public support::format::JsonSerializableModel {
public:
    OrderItem() = default;

    /// Throws support::format::JsonFormatError on a value of the wrong type.
    static OrderItem fromJson(const support::format::Json& json) { return fromValue(json); }
    /// The same from either a Json tree or a JsonTape.
    static OrderItem fromValue(support::format::JsonValueRef json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "OrderItem"; }

    /// Kind of line as the POS sends it; carried, not interpreted.
    std::int64_t itemType() const { return m_itemType; }
    /// The line's product (an empty one when the POS sent none).
    const ProductItem& primary() const { return m_primary; }
    const std::optional<ProductItem>& secondary() const { return m_secondary; }
    /// Modifiers of the line as a whole.
    const std::vector<ModifierItem>& modifiers() const { return m_modifiers; }

    /// primary + secondary (when present) + the line's modifiers, the latter counted once.
    support::format::Decimal getTotalPrice() const;

private:
    std::int64_t m_itemType = 0;
    ProductItem m_primary;
    std::optional<ProductItem> m_secondary;
    std::vector<ModifierItem> m_modifiers;
};

}  // namespace vitrel::app::models
