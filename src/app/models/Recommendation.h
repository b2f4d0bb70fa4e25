#pragma once
// A dish the display recommends to the guest.

#include <string>
#include <vector>

#include "support/format/Decimal.h"
#include "support/format/JsonSerializableModel.h"
#include "support/format/JsonValueRef.h"

namespace vitrel::app::models {

class Recommendation : public support::format::JsonSerializableModel {
public:
    Recommendation() = default;

    /// Throws support::format::JsonFormatError on a value of the wrong type.
    static Recommendation fromJson(const support::format::Json& json) { return fromValue(json); }
    /// The same from either a Json tree or a JsonTape.
    static Recommendation fromValue(support::format::JsonValueRef json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "Recommendation"; }

    const std::string& name() const { return m_name; }
    const std::vector<std::string>& tags() const { return m_tags; }
    const std::string& imageUrl() const { return m_imageUrl; }
    const support::format::Decimal& price() const { return m_price; }
    /// Portion weight or volume, in weightType units.
    const support::format::Decimal& weight() const { return m_weight; }
    const std::string& weightType() const { return m_weightType; }

private:
    std::string m_name;
    std::vector<std::string> m_tags;
    std::string m_imageUrl;
    support::format::Decimal m_price;
    support::format::Decimal m_weight;
    std::string m_weightType;
};

}  // namespace vitrel::app::models
