#pragma once
// Text styles of the design configuration to and from their JSON objects:
// {"size", "height", "font_family", "letter_spacing" (percent of the size), "weight", "width"}.

#include "app/branding/design/TextStyle.h"
#include "support/format/Json.h"

namespace vitrel::app::branding {

class TextStyleConverter {
public:
    /// Reads a style object. Throws JsonFormatError when the value is not an object or has no
    /// text "font_family".
    static TextStyle fromJson(const support::format::Json& json);
    static support::format::Json toJson(const TextStyle& style);

    /// The family of a "font_family" text: a font file path becomes its bare file name.
    static std::string familyName(std::string_view fontFamily);
};

}  // namespace vitrel::app::branding
