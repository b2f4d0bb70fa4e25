/*
 * Produces modern sections with no role empty, so that the getters, which throw on an empty role,
 * find a value.
 */
#include "app/branding/design/DesignConfigModern.h"

namespace vitrel::app::branding {

DesignConfigModern::DesignConfigModern()
    : DesignConfigModernOptional(defaultSection(DesignPreset::modern)) {}

DesignConfigModern::DesignConfigModern(DesignConfigSection section)
    : DesignConfigModernOptional(std::move(section)) {}

const DesignConfigModern& DesignConfigModern::defaults() {
    static const DesignConfigModern record;
    return record;
}

DesignConfigModern DesignConfigModern::fromOptional(const DesignConfigModernOptional& section,
                                                    const DesignConfigModern& defaults) {
    // The choice is made role by role, so one section can mix its own colours with default ones.
    return DesignConfigModern(completed(section, defaults));
}

}  // namespace vitrel::app::branding
