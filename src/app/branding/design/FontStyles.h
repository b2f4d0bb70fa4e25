#pragma once
// Top-level text-style overrides of the design ("font_styles"): applied to the active preset.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/branding/design/TextStyle.h"
#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::branding {

class FontStyles : public support::format::JsonSerializableModel {
public:
    FontStyles();

    /// The keys in their written order ("small", "small_2", "medium", "name", "basic", "big",
    /// "title").
    static std::span<const std::string_view> keys();

    static FontStyles fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "FontStyles"; }

    /// The style under a key; none when absent or not a key of this record.
    const std::optional<TextStyle>& get(std::string_view key) const;

private:
    std::vector<std::optional<TextStyle>> m_values;
};

}  // namespace vitrel::app::branding
