#pragma once
// TextStyleConverter for optional styles: null (or a missing key) is no style.

#include <optional>

#include "app/branding/design/TextStyleConverter.h"

namespace vitrel::app::branding {

class TextStyleConverterNullable {
public:
    static std::optional<TextStyle> fromJson(const support::format::Json& json) {
        if (json.is_null()) return std::nullopt;
        return TextStyleConverter::fromJson(json);
    }
    static support::format::Json toJson(const std::optional<TextStyle>& style) {
        return style ? TextStyleConverter::toJson(*style) : support::format::Json();
    }
};

}  // namespace vitrel::app::branding
