#pragma once
// Top-level colour overrides of the design ("color_styles"): applied to the active preset.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::branding {

class ColorStyles : public support::format::JsonSerializableModel {
public:
    ColorStyles();

    /// The keys in their written order ("plain_1", "plain_2", "basic_1", ...).
    static std::span<const std::string_view> keys();

    static ColorStyles fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "ColorStyles"; }

    /// The colour under a key; none when absent or not a key of this record.
    std::optional<std::uint32_t> get(std::string_view key) const;

private:
    std::vector<std::optional<std::uint32_t>> m_values;
};

}  // namespace vitrel::app::branding
