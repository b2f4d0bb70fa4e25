#pragma once
// The modern preset section with every role set: what screens read through configSwitch.
// The hexadecimal digits in some names are those of the default colour; they do not change
// with the palette.

#include <cstdint>

#include "app/branding/design/DesignConfigModernOptional.h"

namespace vitrel::app::branding {

class DesignConfigModern : public DesignConfigModernOptional {
public:
    /// The default record: the built-in default colours and text styles, no language overrides.
    DesignConfigModern();

    /// The default record, made once.
    static const DesignConfigModern& defaults();

    /// Every role from the section when present, else from the defaults; "languages" from the
    /// section, else an empty object.
    static DesignConfigModern fromOptional(
        const DesignConfigModernOptional& section,
        const DesignConfigModern& defaults = DesignConfigModern::defaults());

    std::string typeName() const override { return "DesignConfigModern"; }

    const TextStyle& styleSmall12() const { return requiredStyle("small"); }
    const TextStyle& styleSmall14() const { return requiredStyle("small_2"); }
    const TextStyle& styleMedium20() const { return requiredStyle("medium"); }
    const TextStyle& styleName42() const { return requiredStyle("name"); }
    const TextStyle& styleBasic60() const { return requiredStyle("basic"); }
    const TextStyle& styleBig100() const { return requiredStyle("big"); }
    std::uint32_t colorBasicF0F0F0() const { return requiredColor("basic_1"); }
    std::uint32_t colorBasicD0D0D0() const { return requiredColor("basic_2"); }
    std::uint32_t colorBasic202020() const { return requiredColor("basic_3"); }
    std::uint32_t colorPlain000000() const { return requiredColor("plain_1"); }
    std::uint32_t colorGeneralFF6060() const { return requiredColor("general"); }
    std::uint32_t colorSecondaryFFDC60() const { return requiredColor("secondary"); }
    std::uint32_t colorTertiaryFFEEB1() const { return requiredColor("tertiary"); }
    std::uint32_t colorDark583030() const { return requiredColor("dark_1"); }
    std::uint32_t colorGreen00740C() const { return requiredColor("green"); }
    std::uint32_t colorError7F0000() const { return requiredColor("error"); }
    std::uint32_t colorSuccess027F00() const { return requiredColor("success"); }
    std::uint32_t colorProcess() const { return requiredColor("process"); }
    std::uint32_t colorHint() const { return requiredColor("hint"); }

private:
    explicit DesignConfigModern(DesignConfigSection section);
};

}  // namespace vitrel::app::branding
