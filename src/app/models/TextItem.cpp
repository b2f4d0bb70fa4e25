/*
 * Gives each run kind its text name, tells the colour kinds from the rest and renders a whole run
 * as one line for logs. The kinds are described in three places that have to agree: the name
 * switch, the colour list and the range test, which relies on the enum's declaration order. A new
 * colour kind therefore needs an entry in the first two and a place inside the range.
 */
#include "app/models/TextItem.h"

namespace vitrel::app::models {

std::string_view toString(TextItemType type) {
    switch (type) {
        case TextItemType::text:
            return "text";
        case TextItemType::promocode:
            return "promocode";
        case TextItemType::accent:
            return "accent";
        case TextItemType::email:
            return "email";
        case TextItemType::url:
            return "url";
        case TextItemType::plain_1:
            return "plain_1";
        case TextItemType::plain_2:
            return "plain_2";
        case TextItemType::basic_1:
            return "basic_1";
        case TextItemType::basic_2:
            return "basic_2";
        case TextItemType::basic_3:
            return "basic_3";
        case TextItemType::dark_1:
            return "dark_1";
        case TextItemType::dark_2:
            return "dark_2";
        case TextItemType::superdark:
            return "superdark";
        case TextItemType::light:
            return "light";
        case TextItemType::general:
            return "general";
        case TextItemType::generalV2:
            return "generalV2";
        case TextItemType::secondary:
            return "secondary";
        case TextItemType::secondaryV2:
            return "secondaryV2";
        case TextItemType::tertiary:
            return "tertiary";
        case TextItemType::green:
            return "green";
        case TextItemType::error:
            return "error";
        case TextItemType::success:
            return "success";
        case TextItemType::hint:
            return "hint";
    }
    // Reached only with a value that matches no enumerator, such as one cast from an integer,
    // which then reads as plain text.
    return "text";
}

const std::array<TextItemType, 18>& colorTextItemTypes() {
    // Static storage keeps the returned reference valid after the call.
    static constexpr std::array<TextItemType, 18> kColors = {
        TextItemType::plain_1,     TextItemType::plain_2,   TextItemType::basic_1,
        TextItemType::basic_2,     TextItemType::basic_3,   TextItemType::dark_1,
        TextItemType::dark_2,      TextItemType::superdark, TextItemType::light,
        TextItemType::general,     TextItemType::generalV2, TextItemType::secondary,
        TextItemType::secondaryV2, TextItemType::tertiary,  TextItemType::green,
        TextItemType::error,       TextItemType::success,   TextItemType::hint,
    };
    return kColors;
}

bool isColor(TextItemType type) {
    // Compares declaration positions, both ends included: basic_2 passes, while url fails because
    // it is declared before plain_1.
    return type >= TextItemType::plain_1 && type <= TextItemType::hint;
}

std::string TextItem::toString() const {
    std::string out = "TextItem(text[";
    out += m_text;
    out += "] type[TextItemType.";
    // The namespace is spelled out because the member toString hides the free function here.
    out += models::toString(m_type);
    out += "] args[";
    out += m_args;
    out += "])";
    return out;
}

}  // namespace vitrel::app::models
