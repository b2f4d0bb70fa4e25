/*
 * Converts text styles between their JSON objects and TextStyle. Letter spacing changes its unit
 * on the way, from a percentage of the size to pixels and back, and weight and width become the
 * axes "wght" and "wdth". The fallback family is set on reading and not written out.
 */
#include "app/branding/design/TextStyleConverter.h"

#include "app/branding/design/DoubleNullableStringConverter.h"
#include "support/format/JsonRead.h"

namespace vitrel::app::branding {

using support::format::Json;
using support::format::JsonFormatError;

namespace {

std::optional<double> numberAt(const Json& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    return DoubleNullableStringConverter::fromJson(*it);
}

}  // namespace

std::string TextStyleConverter::familyName(std::string_view fontFamily) {
    std::string family(fontFamily);
    // The folder part goes first, so a dot in a folder name cannot cut the text short:
    // "a.b/Inter.var.ttf" becomes "Inter.var.ttf", then "Inter".
    if (auto slash = family.rfind('/'); slash != std::string::npos) family.erase(0, slash + 1);
    if (auto dot = family.find('.'); dot != std::string::npos) family.erase(dot);
    return family;
}

TextStyle TextStyleConverter::fromJson(const Json& json) {
    if (!json.is_object()) throw JsonFormatError("a text style must be an object");
    TextStyle style;
    style.fontSize = numberAt(json, "size");
    // The size must be read before this line. Size 20 with spacing 5 gives 20 * 5 / 100 = 1 pixel;
    // without a size the percentage has no base and the spacing stays unset.
    if (auto spacing = numberAt(json, "letter_spacing"); spacing && style.fontSize)
        style.letterSpacing = *style.fontSize * *spacing / 100;
    if (auto weight = numberAt(json, "weight")) style.fontVariations.push_back({"wght", *weight});
    if (auto width = numberAt(json, "width")) style.fontVariations.push_back({"wdth", *width});
    style.height = numberAt(json, "height");
    auto family = json.find("font_family");
    if (family == json.end() || !family->is_string())
        throw JsonFormatError("a text style needs a text \"font_family\"");
    style.fontFamily = familyName(family->get_ref<const std::string&>());
    style.fontFamilyFallback = {"Pragmatica"};
    return style;
}

Json TextStyleConverter::toJson(const TextStyle& style) {
    Json json = Json::object();
    json["size"] = DoubleNullableStringConverter::toJson(style.fontSize);
    json["height"] = DoubleNullableStringConverter::toJson(style.height);
    json["font_family"] = style.fontFamily;
    // The inverse of the reading step: 1 / 20 * 100 = 5. A missing or zero size would leave
    // nothing to divide by, so null is written.
    if (style.letterSpacing && style.fontSize && *style.fontSize != 0)
        json["letter_spacing"] = *style.letterSpacing / *style.fontSize * 100;
    else
        json["letter_spacing"] = nullptr;
    if (auto w = style.variation("wght")) json["weight"] = *w;
    if (auto w = style.variation("wdth")) json["width"] = *w;
    return json;
}

}  // namespace vitrel::app::branding
