/*
 * Produces basic sections with no role empty, either from the built-in values or by filling the
 * gaps of a section that was read.
 */
#include "app/branding/design/DesignConfigBasic.h"

namespace vitrel::app::branding {

DesignConfigBasic::DesignConfigBasic()
    : DesignConfigBasicOptional(defaultSection(DesignPreset::basic)) {}

// Private, so outside callers get a filled section through fromOptional instead.
DesignConfigBasic::DesignConfigBasic(DesignConfigSection section)
    : DesignConfigBasicOptional(std::move(section)) {}

const DesignConfigBasic& DesignConfigBasic::defaults() {
    static const DesignConfigBasic record;
    return record;
}

DesignConfigBasic DesignConfigBasic::fromOptional(const DesignConfigBasicOptional& section,
                                                  const DesignConfigBasic& defaults) {
    return DesignConfigBasic(completed(section, defaults));
}

}  // namespace vitrel::app::branding
