#include "app/branding/design/ColorConverterNullable.h"

#include <cstdio>

#include "support/format/ToolsMapper.h"

namespace vitrel::app::branding {

using support::format::Json;
using support::format::JsonFormatError;

std::uint32_t ColorConverterNullable::parse(std::string_view text) {
    return support::format::ToolsMapper::asColor(text);
}

std::string ColorConverterNullable::format(std::uint32_t color) {
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%08x", unsigned(color));
    return buf;
}

std::optional<std::uint32_t> ColorConverterNullable::fromJson(const Json& json) {
    if (json.is_null()) return std::nullopt;
    if (!json.is_string()) throw JsonFormatError("a colour must be a text");
    return parse(json.get_ref<const std::string&>());
}

Json ColorConverterNullable::toJson(std::optional<std::uint32_t> color) {
    return color ? Json(format(*color)) : Json();
}

}  // namespace vitrel::app::branding
