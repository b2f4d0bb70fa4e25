/*
 * Produces classic sections with no role empty, from the built-in values or from a read section
 * completed with defaults.
 */
#include "app/branding/design/DesignConfigClassic.h"

namespace vitrel::app::branding {

DesignConfigClassic::DesignConfigClassic()
    : DesignConfigClassicOptional(defaultSection(DesignPreset::classic)) {}

DesignConfigClassic::DesignConfigClassic(DesignConfigSection section)
    : DesignConfigClassicOptional(std::move(section)) {}

const DesignConfigClassic& DesignConfigClassic::defaults() {
    // Built on the first call, not at program start, so initialisers of other statics may call
    // this too.
    static const DesignConfigClassic record;
    return record;
}

DesignConfigClassic DesignConfigClassic::fromOptional(const DesignConfigClassicOptional& section,
                                                      const DesignConfigClassic& defaults) {
    return DesignConfigClassic(completed(section, defaults));
}

}  // namespace vitrel::app::branding
