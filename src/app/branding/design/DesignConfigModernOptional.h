#pragma once
// The modern preset section as read from the design configuration: every role may be absent.

#include <optional>

#include "app/branding/design/ColorStyles.h"
#include "app/branding/design/DesignConfigSection.h"
#include "app/branding/design/FontStyles.h"

namespace vitrel::app::branding {

class DesignConfigModernOptional : public DesignConfigSection {
public:
    /// An empty section.
    DesignConfigModernOptional();

    static DesignConfigModernOptional fromJson(const support::format::Json& json);
    /// The built-in light / dark palette with the preset's text styles.
    static DesignConfigModernOptional light();
    static DesignConfigModernOptional dark();

    /// The section when the argument is absent; otherwise the section with every colour of the
    /// styles put in (keys the preset lacks are ignored).
    DesignConfigModernOptional copyWithColorStyle(const std::optional<ColorStyles>& styles) const;
    DesignConfigModernOptional copyWithFontStyle(const std::optional<FontStyles>& styles) const;

    std::string typeName() const override { return "DesignConfigModernOptional"; }

protected:
    explicit DesignConfigModernOptional(DesignConfigSection section);
};

}  // namespace vitrel::app::branding
