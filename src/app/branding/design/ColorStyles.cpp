/*
 * Holds a fixed set of optional colours, where the position of a key in one table is also the
 * position of its value in the object. Reading, writing and lookup walk that table, so a key
 * outside it is dropped on reading and does not come back on writing.
 */
#include "app/branding/design/ColorStyles.h"

#include <array>
#include <string>

#include "app/branding/design/ColorConverterNullable.h"
#include "support/format/JsonRead.h"

namespace vitrel::app::branding {

using support::format::Json;

namespace {
// Index i here belongs to m_values[i]: "basic_1" is third, so its colour is in m_values[2]. Keys
// are compared letter for letter with the JSON, so changing a spelling stops existing
// configurations from matching.
constexpr std::array<std::string_view, 21> kKeys = {"plain_1",
                                                    "plain_2",
                                                    "basic_1",
                                                    "basic_2",
                                                    "basic_3",
                                                    "dark_1",
                                                    "dark_2",
                                                    "general",
                                                    "secondary",
                                                    "tertiary",
                                                    "superdark",
                                                    "light",
                                                    "hint",
                                                    "error",
                                                    "success",
                                                    "active_order_color",
                                                    "order_complite",
                                                    "order_error",
                                                    "bottombar_background",
                                                    "bottombar_icon",
                                                    "flex_background"};
}

// One empty slot per key from the start, so the loops below can index without a range check.
ColorStyles::ColorStyles() : m_values(kKeys.size()) {}

std::span<const std::string_view> ColorStyles::keys() {
    return kKeys;
}

ColorStyles ColorStyles::fromJson(const Json& json) {
    support::format::requireObject(json, "color_styles");
    ColorStyles styles;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        // A null value also gets in here; the converter turns it into an empty slot, the same as a
        // missing key.
        if (auto it = json.find(kKeys[i]); it != json.end())
            styles.m_values[i] = support::format::readNested(kKeys[i], [&] {
                // The full path goes into the warning for a colour that is left out, for example
                // "color_styles.hint".
                return ColorConverterNullable::fromJson(*it,
                                                        "color_styles." + std::string(kKeys[i]));
            });
    }
    return styles;
}

Json ColorStyles::toJson() const {
    Json json = Json::object();
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        if (m_values[i]) json[std::string(kKeys[i])] = ColorConverterNullable::toJson(m_values[i]);
    return json;
}

// A linear search over the short table; an empty result does not tell an unset colour from an
// unknown key.
std::optional<std::uint32_t> ColorStyles::get(std::string_view key) const {
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        if (kKeys[i] == key) return m_values[i];
    return std::nullopt;
}

}  // namespace vitrel::app::branding
