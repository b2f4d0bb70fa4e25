#pragma once
// The basic preset section with every role set: what screens read through configSwitch.
// The hexadecimal digits in some names are those of the default colour; they do not change
// with the palette.

#include <cstdint>

#include "app/branding/design/DesignConfigBasicOptional.h"

namespace vitrel::app::branding {

class DesignConfigBasic : public DesignConfigBasicOptional {
public:
    /// The default record: the built-in default colours and text styles, no language overrides.
    DesignConfigBasic();

    /// The default record, made once.
    static const DesignConfigBasic& defaults();

    /// Every role from the section when present, else from the defaults; "languages" from the
    /// section, else an empty object.
    static DesignConfigBasic fromOptional(
        const DesignConfigBasicOptional& section,
        const DesignConfigBasic& defaults = DesignConfigBasic::defaults());

    std::string typeName() const override { return "DesignConfigBasic"; }

    const TextStyle& styleSmall12() const { return requiredStyle("small"); }
    const TextStyle& styleSmall14() const { return requiredStyle("small_2"); }
    const TextStyle& styleGSmall2() const { return requiredStyle("g_small_2"); }
    const TextStyle& styleMedium20() const { return requiredStyle("medium"); }
    const TextStyle& styleName40() const { return requiredStyle("name"); }
    const TextStyle& styleBasic60() const { return requiredStyle("basic"); }
    const TextStyle& styleBig100() const { return requiredStyle("big"); }
    std::uint32_t colorPlainFFFFFF() const { return requiredColor("plain_1"); }
    std::uint32_t colorPlain000000() const { return requiredColor("plain_2"); }
    std::uint32_t colorBasicF8F8F8() const { return requiredColor("basic_1"); }
    std::uint32_t colorBasicD8D8D8() const { return requiredColor("basic_2"); }
    std::uint32_t color101010() const { return requiredColor("basic_3"); }
    std::uint32_t colorDark606060() const { return requiredColor("dark_1"); }
    std::uint32_t colorSuperDark383838() const { return requiredColor("superdark"); }
    std::uint32_t colorLight202020() const { return requiredColor("light"); }
    std::uint32_t colorGeneralFF1E1E() const { return requiredColor("general"); }
    std::uint32_t colorGeneral008D42() const { return requiredColor("general_v2"); }
    std::uint32_t colorSecondaryFEC001() const { return requiredColor("secondary"); }
    std::uint32_t colorSecondaryFE9901() const { return requiredColor("secondary_v2"); }
    std::uint32_t colorGreen43AF00() const { return requiredColor("green"); }
    std::uint32_t colorErrorFF1E1E() const { return requiredColor("error"); }
    std::uint32_t colorSuccess42AF00() const { return requiredColor("success"); }
    std::uint32_t colorHint() const { return requiredColor("hint"); }
    std::uint32_t colorProcess() const { return requiredColor("process"); }

private:
    explicit DesignConfigBasic(DesignConfigSection section);
};

}  // namespace vitrel::app::branding
