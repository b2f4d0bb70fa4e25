#pragma once
// Common part of the three preset sections ("design_config_basic", "design_config_classic",
// "design_config_modern"): colour and text-style roles by key, plus "languages", the per-language
// text-style overrides. A role may be absent; a complete record (DesignConfigBasic & co) has
// every role.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/branding/design/DesignTypes.h"
#include "app/branding/design/TextStyle.h"
#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::branding {

class ColorStyles;
class FontStyles;

class DesignConfigSection : public support::format::JsonSerializableModel {
public:
    enum class RoleKind { color, style };
    struct Role {
        std::string_view key;
        RoleKind kind;
    };

    /// The roles of a preset in their written order.
    static std::span<const Role> roles(DesignPreset preset);
    /// The role of a preset under a key, or none when the preset has no such role.
    static const Role* findRole(DesignPreset preset, std::string_view key);

    DesignPreset preset() const { return m_preset; }

    /// The colour of a role; none when absent, not a colour role, or not a role of the preset.
    std::optional<std::uint32_t> color(std::string_view key) const;
    /// The text style of a role; none when absent, not a style role, or not a role of the preset.
    const std::optional<TextStyle>& style(std::string_view key) const;
    /// Language code → (role key → style object or null); normalised JSON. Absent only in
    /// sections built in code (the palettes).
    const std::optional<support::format::Json>& languages() const { return m_languages; }

    /// Whether every role of the preset has a value.
    bool isComplete() const;

    /// Roles in order (only those present), then "languages" when present.
    support::format::Json toJson() const override;
    std::string typeName() const override { return "DesignConfigSection"; }

protected:
    explicit DesignConfigSection(DesignPreset preset);

    /// Reads a section object of a preset; keys that are not roles are ignored. Throws
    /// JsonFormatError on a value of the wrong type.
    static DesignConfigSection read(DesignPreset preset, const support::format::Json& json);
    /// The built-in palette of a theme with the preset's text styles ("languages" absent).
    static DesignConfigSection palette(DesignPreset preset, ColorTheme theme);
    /// The complete default record ("languages" an empty object).
    static DesignConfigSection defaultSection(DesignPreset preset);
    /// Every role from the section when present, else from the defaults; "languages" from the
    /// section, else an empty object.
    static DesignConfigSection completed(const DesignConfigSection& section,
                                         const DesignConfigSection& defaults);
    /// The section written as JSON, every key of the overrides put in, read back.
    DesignConfigSection withOverrides(const support::format::Json& overrides) const;
    DesignConfigSection withColorStyles(const ColorStyles& styles) const;
    DesignConfigSection withFontStyles(const FontStyles& styles) const;

    /// Roles of a complete record; throws std::logic_error when the role is absent.
    std::uint32_t requiredColor(std::string_view key) const;
    const TextStyle& requiredStyle(std::string_view key) const;

private:
    std::optional<std::size_t> indexOf(std::string_view key, RoleKind kind) const;

    DesignPreset m_preset;
    std::vector<std::optional<std::uint32_t>> m_colors;  // by role index
    std::vector<std::optional<TextStyle>> m_styles;      // by role index
    std::optional<support::format::Json> m_languages;
};

}  // namespace vitrel::app::branding
