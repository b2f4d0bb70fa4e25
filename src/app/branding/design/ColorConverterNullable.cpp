/*
 * Converts colours between JSON values and 32-bit ARGB numbers, with the digit rules left to
 * ToolsMapper and the decision on which errors are tolerable made here.
 */
#include "app/branding/design/ColorConverterNullable.h"

#include <cstdio>

#include "support/format/ToolsMapper.h"
#include "support/logging/Log.h"

namespace vitrel::app::branding {

using support::format::Json;
using support::format::JsonFormatError;

std::uint32_t ColorConverterNullable::parse(std::string_view text) {
    return support::format::ToolsMapper::asColor(text);
}

std::string ColorConverterNullable::format(std::uint32_t color) {
    // Exactly "#", eight digits and the closing zero. The padding keeps leading zeros: 0x0000000f
    // becomes "#0000000f".
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%08x", unsigned(color));
    return buf;
}

std::optional<std::uint32_t> ColorConverterNullable::fromJson(const Json& json,
                                                              std::string_view key) {
    if (json.is_null()) return std::nullopt;
    if (!json.is_string()) throw JsonFormatError("a colour must be a text");
    try {
        return parse(json.get_ref<const std::string&>());
    } catch (const support::format::ColorLengthError& e) {
        // One mistyped colour must not cost the brand the rest of its configuration.
        support::logging::log(support::logging::Level::Warning,
                              "Colour \"" + std::string(key.empty() ? "?" : key) +
                                  "\" of the design configuration left out: " + e.what());
        return std::nullopt;
    }
}

Json ColorConverterNullable::toJson(std::optional<std::uint32_t> color) {
    // A default-built Json is null, which fromJson reads back as no colour.
    return color ? Json(format(*color)) : Json();
}

}  // namespace vitrel::app::branding
