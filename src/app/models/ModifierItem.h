#pragma once
// A modifier of an order line or of a product (extra cheese, no onions).

#include <string>
#include <vector>

#include "support/format/Decimal.h"
#include "support/format/JsonSerializableModel.h"
#include "support/format/JsonValueRef.h"

namespace vitrel::app::models {

class ModifierItem : public support::format::JsonSerializableModel {
public:
    ModifierItem() = default;

    /// Throws support::format::JsonFormatError on a value of the wrong type.
    static ModifierItem fromJson(const support::format::Json& json) { return fromValue(json); }
    /// The same from either a Json tree or a JsonTape.
    static ModifierItem fromValue(support::format::JsonValueRef json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "ModifierItem"; }

    const std::string& name() const { return m_name; }
    const support::format::Decimal& quantity() const { return m_quantity; }
    /// Unit price.
    const support::format::Decimal& price() const { return m_price; }

private:
    std::string m_name;
    support::format::Decimal m_quantity;
    support::format::Decimal m_price;
};

/// Sum of price × quantity over the modifiers; 0 for none.
support::format::Decimal getTotalPrice(const std::vector<ModifierItem>& modifiers);

}  // namespace vitrel::app::models
