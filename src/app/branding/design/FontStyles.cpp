/*
 * Holds seven optional text styles in a vector whose slots follow a fixed key table. Reading,
 * writing and lookup walk that table by index, so a style belongs to a key only through its
 * position.
 */
#include "app/branding/design/FontStyles.h"

#include <array>

#include "app/branding/design/TextStyleConverterNullable.h"
#include "support/format/JsonRead.h"

namespace vitrel::app::branding {

using support::format::Json;

namespace {
// The position is the slot in m_values: "medium" is slot 2, "title" slot 6.
constexpr std::array<std::string_view, 7> kKeys = {"small", "small_2", "medium", "name",
                                                   "basic", "big",     "title"};
}

FontStyles::FontStyles() : m_values(kKeys.size()) {}

std::span<const std::string_view> FontStyles::keys() {
    return kKeys;
}

FontStyles FontStyles::fromJson(const Json& json) {
    support::format::requireObject(json, "font_styles");
    FontStyles styles;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        // Only a missing key is skipped here; a null value still goes to the nullable converter.
        if (auto it = json.find(kKeys[i]); it != json.end())
            styles.m_values[i] = support::format::readNested(
                kKeys[i], [&] { return TextStyleConverterNullable::fromJson(*it); });
    }
    return styles;
}

Json FontStyles::toJson() const {
    Json json = Json::object();
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        if (m_values[i]) json[std::string(kKeys[i])] = TextStyleConverter::toJson(*m_values[i]);
    return json;
}

const std::optional<TextStyle>& FontStyles::get(std::string_view key) const {
    // Static because get returns a reference, which must stay valid after the call for an unknown
    // key.
    static const std::optional<TextStyle> none;
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        if (kKeys[i] == key) return m_values[i];
    return none;
}

}  // namespace vitrel::app::branding
