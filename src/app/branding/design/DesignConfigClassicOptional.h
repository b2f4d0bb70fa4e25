#pragma once
// The classic preset section as read from the design configuration: every role may be absent.

#include <optional>

#include "app/branding/design/ColorStyles.h"
#include "app/branding/design/DesignConfigSection.h"
#include "app/branding/design/FontStyles.h"

namespace vitrel::app::branding {

class DesignConfigClassicOptional : public DesignConfigSection {
public:
    /// An empty section.
    DesignConfigClassicOptional();

    static DesignConfigClassicOptional fromJson(const support::format::Json& json);
    /// The built-in light / dark palette with the preset's text styles.
    static DesignConfigClassicOptional light();
    static DesignConfigClassicOptional dark();

    /// The section when the argument is absent; otherwise the section with every colour of the
    /// styles put in (keys the preset lacks are ignored).
    DesignConfigClassicOptional copyWithColorStyle(const std::optional<ColorStyles>& styles) const;
    DesignConfigClassicOptional copyWithFontStyle(const std::optional<FontStyles>& styles) const;

    std::string typeName() const override { return "DesignConfigClassicOptional"; }

protected:
    explicit DesignConfigClassicOptional(DesignConfigSection section);
};

}  // namespace vitrel::app::branding
