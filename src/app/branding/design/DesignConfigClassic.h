#pragma once
// The classic preset section with every role set: what screens read through configSwitch.
// The hexadecimal digits in some names are those of the default colour; they do not change
// with the palette.

#include <cstdint>

#include "app/branding/design/DesignConfigClassicOptional.h"

namespace vitrel::app::branding {

class DesignConfigClassic : public DesignConfigClassicOptional {
public:
    /// The default record: the built-in default colours and text styles, no language overrides.
    DesignConfigClassic();

    /// The default record, made once.
    static const DesignConfigClassic& defaults();

    /// Every role from the section when present, else from the defaults; "languages" from the
    /// section, else an empty object.
    static DesignConfigClassic fromOptional(
        const DesignConfigClassicOptional& section,
        const DesignConfigClassic& defaults = DesignConfigClassic::defaults());

    std::string typeName() const override { return "DesignConfigClassic"; }

    const TextStyle& styleSmall12() const { return requiredStyle("small"); }
    const TextStyle& styleSmall14() const { return requiredStyle("small_2"); }
    const TextStyle& styleMedium20() const { return requiredStyle("medium"); }
    const TextStyle& styleName50() const { return requiredStyle("name"); }
    const TextStyle& styleBasic60() const { return requiredStyle("basic"); }
    const TextStyle& styleBig110() const { return requiredStyle("big"); }
    const TextStyle& styleTitle70() const { return requiredStyle("title"); }
    std::uint32_t colorBasicF8F8F8() const { return requiredColor("basic_1"); }
    std::uint32_t colorBasicD8D8D8() const { return requiredColor("basic_2"); }
    std::uint32_t colorBasic080808() const { return requiredColor("basic_3"); }
    std::uint32_t colorDark808080() const { return requiredColor("dark_1"); }
    std::uint32_t colorDark686868() const { return requiredColor("dark_2"); }
    std::uint32_t colorSuperDark303030() const { return requiredColor("superdark"); }
    std::uint32_t colorPlain000000() const { return requiredColor("plain_1"); }
    std::uint32_t colorGeneralD1B155() const { return requiredColor("general"); }
    std::uint32_t colorSecondary625225() const { return requiredColor("secondary"); }
    std::uint32_t colorTertiaryF4B500() const { return requiredColor("tertiary"); }
    std::uint32_t colorHintFFF1DC() const { return requiredColor("hint"); }
    std::uint32_t colorErrorD15555() const { return requiredColor("error"); }
    std::uint32_t colorSuccess51CF5E() const { return requiredColor("success"); }
    std::uint32_t colorProcess() const { return requiredColor("process"); }

private:
    explicit DesignConfigClassic(DesignConfigSection section);
};

}  // namespace vitrel::app::branding
