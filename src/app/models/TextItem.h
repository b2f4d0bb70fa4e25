#pragma once
// One run of styled text: rich-text markup (promotion names, brand texts) is split into these.

#include <array>
#include <string>
#include <string_view>

namespace vitrel::app::models {

/// How a run is styled. Declaration order matters: the colour kinds form the ordered group
/// colorTextItemTypes().
enum class TextItemType {
    text,       ///< plain text in the base style
    promocode,  ///< a promotion code (between "!code!" markers)
    accent,     ///< accented text, styled like a promotion code
    email,      ///< tappable e-mail link; args holds the address
    url,        ///< tappable link; args holds the target
    plain_1,
    plain_2,
    basic_1,
    basic_2,
    basic_3,
    dark_1,
    dark_2,
    superdark,
    light,
    general,
    generalV2,
    secondary,
    secondaryV2,
    tertiary,
    green,
    error,
    success,
    hint,
};

/// The kind's name as declared ("plain_1", "generalV2").
std::string_view toString(TextItemType type);
/// The 18 colour kinds, plain_1 to hint.
const std::array<TextItemType, 18>& colorTextItemTypes();
bool isColor(TextItemType type);

class TextItem {
public:
    TextItem() = default;
    explicit TextItem(std::string text, TextItemType type = TextItemType::text,
                      std::string args = {})
        : m_text(std::move(text)), m_type(type), m_args(std::move(args)) {}

    const std::string& text() const { return m_text; }
    TextItemType type() const { return m_type; }
    /// Link target for the link kinds; empty otherwise.
    const std::string& args() const { return m_args; }

    /// "TextItem(text[…] type[TextItemType.…] args[…])", for logs.
    std::string toString() const;

    bool operator==(const TextItem&) const = default;

private:
    std::string m_text;
    TextItemType m_type = TextItemType::text;
    std::string m_args;
};

}  // namespace vitrel::app::models
