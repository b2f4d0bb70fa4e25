#pragma once
// The basic preset section as read from the design configuration: every role may be absent.

#include <optional>

#include "app/branding/design/ColorStyles.h"
#include "app/branding/design/DesignConfigSection.h"
#include "app/branding/design/FontStyles.h"

namespace vitrel::app::branding {

class DesignConfigBasicOptional : public DesignConfigSection {
public:
    /// An empty section.
    DesignConfigBasicOptional();

    static DesignConfigBasicOptional fromJson(const support::format::Json& json);
    /// The built-in light / dark palette with the preset's text styles.
    static DesignConfigBasicOptional light();
    static DesignConfigBasicOptional dark();

    /// The section when the argument is absent; otherwise the section with every colour of the
    /// styles put in (keys the preset lacks are ignored).
    DesignConfigBasicOptional copyWithColorStyle(const std::optional<ColorStyles>& styles) const;
    DesignConfigBasicOptional copyWithFontStyle(const std::optional<FontStyles>& styles) const;

    std::string typeName() const override { return "DesignConfigBasicOptional"; }

protected:
    explicit DesignConfigBasicOptional(DesignConfigSection section);
};

}  // namespace vitrel::app::branding
