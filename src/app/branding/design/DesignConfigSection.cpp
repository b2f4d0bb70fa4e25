/*
 * Holds the colours and text styles of one design section and moves them between JSON, built-in
 * values and completed records. Each preset has a role table, and a role's position in it is its
 * slot number in both value vectors. A section starts empty and is filled by read from JSON, or by
 * palette and defaultSection from the built-in tables; completed then lays a section with gaps
 * over a full one. Overrides go through JSON: the section is written, keys are replaced, and the
 * result is read again.
 */
#include "app/branding/design/DesignConfigSection.h"

#include <array>
#include <stdexcept>

#include "app/branding/design/ColorConverterNullable.h"
#include "app/branding/design/ColorStyles.h"
#include "app/branding/design/FontStyles.h"
#include "app/branding/design/TextStyleConverterNullable.h"
#include "support/format/JsonRead.h"

namespace vitrel::app::branding {

using support::format::Json;
using support::format::JsonFormatError;

namespace {

using Kind = DesignConfigSection::RoleKind;
using Role = DesignConfigSection::Role;

// "design_config_basic.basic_1": where a role of a section sits, for log lines.
std::string sectionKey(DesignPreset preset, std::string_view role) {
    // Basic and classic are tested by name and modern is what remains. A further preset would be
    // named modern here, while the switches below would give it the basic tables.
    const char* section = preset == DesignPreset::basic     ? "design_config_basic"
                          : preset == DesignPreset::classic ? "design_config_classic"
                                                            : "design_config_modern";
    return std::string(section) + "." + std::string(role);
}

// The position of a role is its slot number, and the order in which read and toJson visit the
// roles. The size is 7 styles plus 17 colours: a number too small does not compile, but one too
// large leaves trailing roles with an empty key, for which no built-in value exists, and the
// default record would no longer be complete.
constexpr std::array<Role, 24> kBasicRoles = {{
    {"small", Kind::style},        {"small_2", Kind::style},    {"g_small_2", Kind::style},
    {"medium", Kind::style},       {"name", Kind::style},       {"basic", Kind::style},
    {"big", Kind::style},          {"plain_1", Kind::color},    {"plain_2", Kind::color},
    {"basic_1", Kind::color},      {"basic_2", Kind::color},    {"basic_3", Kind::color},
    {"dark_1", Kind::color},       {"superdark", Kind::color},  {"light", Kind::color},
    {"general", Kind::color},      {"general_v2", Kind::color}, {"secondary", Kind::color},
    {"secondary_v2", Kind::color}, {"green", Kind::color},      {"error", Kind::color},
    {"success", Kind::color},      {"hint", Kind::color},       {"process", Kind::color},
}};

// 7 styles plus 14 colours. "title" and "dark_2" occur in this preset alone.
constexpr std::array<Role, 21> kClassicRoles = {{
    {"small", Kind::style},     {"small_2", Kind::style},  {"medium", Kind::style},
    {"name", Kind::style},      {"basic", Kind::style},    {"big", Kind::style},
    {"title", Kind::style},     {"basic_1", Kind::color},  {"basic_2", Kind::color},
    {"basic_3", Kind::color},   {"dark_1", Kind::color},   {"dark_2", Kind::color},
    {"superdark", Kind::color}, {"plain_1", Kind::color},  {"general", Kind::color},
    {"secondary", Kind::color}, {"tertiary", Kind::color}, {"hint", Kind::color},
    {"error", Kind::color},     {"success", Kind::color},  {"process", Kind::color},
}};

// 6 styles plus 13 colours. There is no "superdark" here, unlike in the other two presets, so a
// value under that key is ignored when a modern section is read.
constexpr std::array<Role, 19> kModernRoles = {{
    {"small", Kind::style},    {"small_2", Kind::style}, {"medium", Kind::style},
    {"name", Kind::style},     {"basic", Kind::style},   {"big", Kind::style},
    {"basic_1", Kind::color},  {"basic_2", Kind::color}, {"basic_3", Kind::color},
    {"plain_1", Kind::color},  {"general", Kind::color}, {"secondary", Kind::color},
    {"tertiary", Kind::color}, {"dark_1", Kind::color},  {"green", Kind::color},
    {"error", Kind::color},    {"success", Kind::color}, {"process", Kind::color},
    {"hint", Kind::color},
}};

// Built-in colours of a role: the default record, the light palette, the dark palette.
struct BuiltInColor {
    // Must be a colour role of the same preset, because palette and defaultSection dereference the
    // slot found for it without a test.
    std::string_view key;
    std::uint32_t byDefault;
    std::uint32_t light;
    std::uint32_t dark;
};

// The default and light columns differ in plain_1 alone, 0xFFFFFFFF against 0xFFFEFEFE. A new
// colour role needs a row here as well as in the role table, or the default record has a gap and
// the getter for it throws.
constexpr std::array<BuiltInColor, 17> kBasicColors = {{
    {"plain_1", 0xFFFFFFFF, 0xFFFEFEFE, 0xFF000000},
    {"plain_2", 0xFF000000, 0xFF000000, 0xFFFFFFFF},
    {"basic_1", 0xFFF8F8F8, 0xFFF8F8F8, 0xFF202020},
    {"basic_2", 0xFFD8D8D8, 0xFFD8D8D8, 0xFF646464},
    {"basic_3", 0xFF101010, 0xFF101010, 0xFFF8F8F8},
    {"dark_1", 0xFF606060, 0xFF606060, 0xFF606060},
    {"superdark", 0xFF383838, 0xFF383838, 0xFF383838},
    {"light", 0xFF202020, 0xFF202020, 0xFFD8D8D8},
    {"general", 0xFFFF1E1E, 0xFFFF1E1E, 0xFFFF4040},
    {"general_v2", 0xFF008D42, 0xFF008D42, 0xFF008D42},
    {"secondary", 0xFFFEC001, 0xFFFEC001, 0xFFD4A000},
    {"secondary_v2", 0xFFFE9901, 0xFFFE9901, 0xFFFE9901},
    {"green", 0xFF43AF00, 0xFF43AF00, 0xFF43AF00},
    {"error", 0xFFFF1E1E, 0xFFFF1E1E, 0xFFFF1E1E},
    {"success", 0xFF42AF00, 0xFF42AF00, 0xFF43AF00},
    {"hint", 0xFFFFF1DC, 0xFFFFF1DC, 0xFF505050},
    {"process", 0xFFFEC001, 0xFFFEC001, 0xFFFEC001},
}};

// Here the default column equals the dark one in every row, whereas in the other two presets it
// stays close to the light one.
constexpr std::array<BuiltInColor, 14> kClassicColors = {{
    {"basic_1", 0xFFF8F8F8, 0xFF080808, 0xFFF8F8F8},
    {"basic_2", 0xFFD8D8D8, 0xFF303030, 0xFFD8D8D8},
    {"basic_3", 0xFF080808, 0xFFF8F8F8, 0xFF080808},
    {"dark_1", 0xFF808080, 0xFF808080, 0xFF808080},
    {"dark_2", 0xFF686868, 0xFF686868, 0xFF686868},
    {"superdark", 0xFF303030, 0xFFD8D8D8, 0xFF303030},
    {"plain_1", 0xFF000000, 0xFFFFFFFF, 0xFF000000},
    {"general", 0xFFD1B155, 0xFF977C2C, 0xFFD1B155},
    {"secondary", 0xFF625225, 0xFF625225, 0xFF625225},
    {"tertiary", 0xFFF4B500, 0xFFF4B500, 0xFFF4B500},
    {"hint", 0xFFFFF1DC, 0xFFFCFCFC, 0xFFFFF1DC},
    {"error", 0xFFD15555, 0xFFD15555, 0xFFD15555},
    {"success", 0xFF51CF5E, 0xFF51CF5E, 0xFF51CF5E},
    {"process", 0xFFFFDC60, 0xFFCD9800, 0xFFFFDC60},
}};

// The default and light columns differ in "process" alone, 0xFF5F4E11 against 0xFFD8B845.
constexpr std::array<BuiltInColor, 13> kModernColors = {{
    {"basic_1", 0xFFF0F0F0, 0xFFF0F0F0, 0xFF202020},
    {"basic_2", 0xFFD0D0D0, 0xFFD0D0D0, 0xFFD0D0D0},
    {"basic_3", 0xFF202020, 0xFF202020, 0xFFF0F0F0},
    {"plain_1", 0xFF000000, 0xFF000000, 0xFFFFFFFF},
    {"general", 0xFFFF6060, 0xFFFF6060, 0xFF490606},
    {"secondary", 0xFFFFDC60, 0xFFFFDC60, 0xFFCB552A},
    {"tertiary", 0xFFFFEEB1, 0xFFFFEEB1, 0xFFFFEEB1},
    {"dark_1", 0xFF583030, 0xFF583030, 0xFFA34522},
    {"green", 0xFF00740C, 0xFF00740C, 0xFF00740C},
    {"error", 0xFF7F0000, 0xFF7F0000, 0xFFFF4343},
    {"success", 0xFF027F00, 0xFF027F00, 0xFF037F00},
    {"process", 0xFF5F4E11, 0xFFD8B845, 0xFFAB900A},
    {"hint", 0xFFFFF1DC, 0xFFFFF1DC, 0xFF981F1F},
}};

TextStyle builtInStyle(const char* family, double size, std::optional<double> letterSpacing,
                       double height, std::optional<double> wght, std::optional<double> wdth) {
    TextStyle s;
    s.fontFamily = family;
    s.fontSize = size;
    s.letterSpacing = letterSpacing;
    s.height = height;
    s.fontFamilyFallback = {"Pragmatica"};
    // An axis without a value gets no entry at all, so the classic "big" style, with none for
    // both, adds no variations.
    if (wght) s.fontVariations.push_back({"wght", *wght});
    if (wdth) s.fontVariations.push_back({"wdth", *wdth});
    return s;
}

struct BuiltInStyle {
    std::string_view key;
    TextStyle style;
};

// The reference points into a static table and stays valid for the whole run. The first call
// builds all three tables, whichever preset it asks for, since control passes every definition
// before it reaches the switch.
const std::vector<BuiltInStyle>& builtInStyles(DesignPreset preset) {
    constexpr auto none = std::nullopt;
    // A height written as a quotient has the font size of its own row as divisor, as in 15.0 / 12
    // = 1.25 for "small". When a size changes, the divisor has to change with it.
    static const std::vector<BuiltInStyle> basic = {
        {"small", builtInStyle("Pragmatica", 12, 0.48, 15.0 / 12, 450, 90)},
        {"small_2", builtInStyle("Pragmatica", 14, 0.24, 17.0 / 14, 600, 80)},
        {"g_small_2", builtInStyle("Pragmatica", 16, 0.32, 18.0 / 16, 600, 80)},
        {"medium", builtInStyle("Pragmatica", 20, 0.4, 1.0, 600, 80)},
        {"basic", builtInStyle("Pragmatica", 60, -0.6, 50.0 / 60, 700, 50)},
        {"big", builtInStyle("Pragmatica", 100, -2.0, 0.8, 700, 50)},
        {"name", builtInStyle("Pragmatica", 40, -0.4, 35.0 / 40, 700, 50)},
    };
    static const std::vector<BuiltInStyle> classic = {
        {"small", builtInStyle("Pragmatica", 12, 0.48, 1.25, 550, 90)},
        {"small_2", builtInStyle("Pragmatica", 14, 0.42, 15.0 / 14, 500, 90)},
        {"medium", builtInStyle("Pragmatica", 20, 0.4, 1.0, 600, 80)},
        {"name", builtInStyle("Helsa Display", 50, -1.0, 1.0, none, none)},
        {"basic", builtInStyle("Pragmatica", 50, -0.5, 1.0, 378, 65)},
        {"big", builtInStyle("Helsa Display", 110, -2.2, 90.0 / 110, none, none)},
        {"title", builtInStyle("Helsa Display", 70, -1.4, 60.0 / 70, 400, 60)},
    };
    static const std::vector<BuiltInStyle> modern = {
        {"small", builtInStyle("Pragmatica", 12, 0.48, 1.25, 550, 90)},
        {"small_2", builtInStyle("Pragmatica", 14, 0.56, 15.0 / 14, 650, 80)},
        {"medium", builtInStyle("Pragmatica", 20, 0.8, 1.0, 650, 80)},
        {"name", builtInStyle("Pragmatica", 42, none, 40.0 / 42, 800, 60)},
        {"basic", builtInStyle("Pragmatica", 60, none, 50.0 / 60, 800, 60)},
        {"big", builtInStyle("Pragmatica", 100, -1.0, 0.8, 760, 55)},
    };
    switch (preset) {
        case DesignPreset::classic:
            return classic;
        case DesignPreset::modern:
            return modern;
        case DesignPreset::basic:
            break;
    }
    // Serves basic, whose case leaves the switch, and gives a value that no case names a table
    // too.
    return basic;
}

std::span<const BuiltInColor> builtInColors(DesignPreset preset) {
    switch (preset) {
        case DesignPreset::classic:
            return kClassicColors;
        case DesignPreset::modern:
            return kModernColors;
        case DesignPreset::basic:
            break;
    }
    return kBasicColors;
}

// Validates "languages" (language → role → style object or null) and writes it normalised.
Json readLanguages(const Json& json) {
    // The check has to come before items(), which also walks an array and would then hand out
    // index numbers as language names.
    if (!json.is_object()) support::format::failExpected("languages", "an object");
    Json out = Json::object();
    for (const auto& [language, overrides] : json.items()) {
        if (!overrides.is_object())
            support::format::failExpected("languages." + language, "an object");
        Json styles = Json::object();
        for (const auto& [role, style] : overrides.items()) {
            // Role names are not compared with the preset's table, so a name the preset lacks is
            // kept. The path, for instance "languages.de.small", identifies the entry being read.
            styles[role] = support::format::readNested("languages." + language + "." + role, [&] {
                return TextStyleConverterNullable::toJson(
                    TextStyleConverterNullable::fromJson(style));
            });
        }
        out[language] = std::move(styles);
    }
    return out;
}

}  // namespace

std::span<const Role> DesignConfigSection::roles(DesignPreset preset) {
    switch (preset) {
        case DesignPreset::classic:
            return kClassicRoles;
        case DesignPreset::modern:
            return kModernRoles;
        case DesignPreset::basic:
            break;
    }
    return kBasicRoles;
}

// The pointer leads into a constant table, so it outlives any section. A key the preset does not
// have gives null.
const Role* DesignConfigSection::findRole(DesignPreset preset, std::string_view key) {
    for (const Role& role : roles(preset))
        if (role.key == key) return &role;
    return nullptr;
}

// Both vectors get one slot per role, 24 each for basic, although a role uses just one of them
// according to its kind. This lets a single index serve both vectors; the spare slots stay empty.
DesignConfigSection::DesignConfigSection(DesignPreset preset)
    : m_preset(preset), m_colors(roles(preset).size()), m_styles(roles(preset).size()) {}

std::optional<std::size_t> DesignConfigSection::indexOf(std::string_view key, RoleKind kind) const {
    const auto all = roles(m_preset);
    // The search ends at the first role with this key. If its kind is not the one asked for, the
    // answer is none, so color("small") is absent, not an error.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].key == key) return all[i].kind == kind ? std::optional(i) : std::nullopt;
    return std::nullopt;
}

std::optional<std::uint32_t> DesignConfigSection::color(std::string_view key) const {
    auto i = indexOf(key, RoleKind::color);
    return i ? m_colors[*i] : std::nullopt;
}

const std::optional<TextStyle>& DesignConfigSection::style(std::string_view key) const {
    // Gives the method something lasting to refer to when the key has no style slot. Otherwise the
    // reference is into this section and must not be used after the section is gone.
    static const std::optional<TextStyle> none;
    auto i = indexOf(key, RoleKind::style);
    return i ? m_styles[*i] : none;
}

bool DesignConfigSection::isComplete() const {
    const auto all = roles(m_preset);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The slot has to be picked by kind, because the other vector's slot at this index is
        // empty by design. "languages" plays no part in completeness.
        const bool present =
            all[i].kind == RoleKind::color ? m_colors[i].has_value() : m_styles[i].has_value();
        if (!present) return false;
    }
    return true;
}

std::uint32_t DesignConfigSection::requiredColor(std::string_view key) const {
    auto value = color(key);
    // Reached for an unknown key, a style key, or a colour that was never filled in. Keys from the
    // role table cannot get here on a default record, since the built-in tables cover every role.
    if (!value) throw std::logic_error("role without a colour: " + std::string(key));
    return *value;
}

const TextStyle& DesignConfigSection::requiredStyle(std::string_view key) const {
    // Bound by reference on purpose: with a copy, the reference returned below would point to a
    // local that is already destroyed.
    const auto& value = style(key);
    if (!value) throw std::logic_error("role without a text style: " + std::string(key));
    return *value;
}

Json DesignConfigSection::toJson() const {
    Json json = Json::object();
    const auto all = roles(m_preset);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].kind == RoleKind::color) {
            if (m_colors[i])
                json[std::string(all[i].key)] = ColorConverterNullable::format(*m_colors[i]);
        } else if (m_styles[i]) {
            json[std::string(all[i].key)] = TextStyleConverter::toJson(*m_styles[i]);
        }
    }
    // Written even when it is an empty object, so a default record has the key, while a fresh
    // palette, which leaves it unset, does not.
    if (m_languages) json["languages"] = *m_languages;
    return json;
}

DesignConfigSection DesignConfigSection::read(DesignPreset preset, const Json& json) {
    if (!json.is_object()) throw JsonFormatError("a design section must be an object");
    DesignConfigSection section(preset);
    const auto all = roles(preset);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The loop goes by the role table, not by the keys of the JSON, so keys that are no role
        // are passed over silently and a missing key leaves its slot empty.
        auto it = json.find(all[i].key);
        if (it == json.end()) continue;
        // The callback stores its result straight into the section. The 0 it returns is there
        // because readNested passes on a value, as readLanguages uses it, and nobody needs one
        // here.
        support::format::readNested(all[i].key, [&] {
            if (all[i].kind == RoleKind::color)
                section.m_colors[i] =
                    ColorConverterNullable::fromJson(*it, sectionKey(preset, all[i].key));
            else
                section.m_styles[i] = TextStyleConverterNullable::fromJson(*it);
            return 0;
        });
    }
    auto languages = json.find("languages");
    // Absent and null both become an empty object, so a section that was read has "languages" set
    // in either case.
    section.m_languages = (languages == json.end() || languages->is_null())
                              ? Json::object()
                              : readLanguages(*languages);
    return section;
}

DesignConfigSection DesignConfigSection::palette(DesignPreset preset, ColorTheme theme) {
    DesignConfigSection section(preset);
    for (const auto& c : builtInColors(preset)) {
        auto i = section.indexOf(c.key, RoleKind::color);
        // Dereferenced without a test, which holds as long as every row of the colour table names
        // a colour role of this preset. Any theme other than dark takes the light column.
        section.m_colors[*i] = theme == ColorTheme::dark ? c.dark : c.light;
    }
    for (const auto& s : builtInStyles(preset))
        section.m_styles[*section.indexOf(s.key, RoleKind::style)] = s.style;
    return section;
}

DesignConfigSection DesignConfigSection::defaultSection(DesignPreset preset) {
    DesignConfigSection section(preset);
    for (const auto& c : builtInColors(preset))
        section.m_colors[*section.indexOf(c.key, RoleKind::color)] = c.byDefault;
    for (const auto& s : builtInStyles(preset))
        section.m_styles[*section.indexOf(s.key, RoleKind::style)] = s.style;
    // Set here but not in palette: the default record is meant to be complete, including
    // "languages".
    section.m_languages = Json::object();
    return section;
}

DesignConfigSection DesignConfigSection::completed(const DesignConfigSection& section,
                                                   const DesignConfigSection& defaults) {
    // Slots are matched by number, not by key, so both sections must have the same preset. Slot 7
    // is "plain_1" in basic but "basic_1" in classic, and classic has 21 slots where basic has 24,
    // so mixing them would also read past the end.
    DesignConfigSection out(section.m_preset);
    for (std::size_t i = 0; i < out.m_colors.size(); ++i) {
        // Both vectors are copied at every index without looking at the kind; the spare slot is
        // empty on both sides and stays so.
        out.m_colors[i] = section.m_colors[i] ? section.m_colors[i] : defaults.m_colors[i];
        out.m_styles[i] = section.m_styles[i] ? section.m_styles[i] : defaults.m_styles[i];
    }
    // The defaults are not consulted for "languages", so overrides by language held there do not
    // reach the result.
    out.m_languages = section.m_languages ? section.m_languages : Json::object();
    return out;
}

DesignConfigSection DesignConfigSection::withOverrides(const Json& overrides) const {
    // Starting from the section's own JSON keeps the roles that the overrides do not mention.
    Json json = toJson();
    // The value under a key is replaced as a whole, and the override wins because it is put in
    // after the section's own value.
    for (const auto& [key, value] : overrides.items()) json[key] = value;
    // Reading again applies the same checks as for configured sections and drops keys the preset
    // lacks: a "green" override on a classic section has no effect. It also turns an unset
    // "languages" into an empty object.
    return read(m_preset, json);
}

DesignConfigSection DesignConfigSection::withColorStyles(const ColorStyles& styles) const {
    return withOverrides(styles.toJson());
}

// Nothing here limits the keys to text styles; the role table decides in read how each value is
// interpreted.
DesignConfigSection DesignConfigSection::withFontStyles(const FontStyles& styles) const {
    return withOverrides(styles.toJson());
}

}  // namespace vitrel::app::branding
