#pragma once
// The localization source of the design service. This display has no localization of its own:
// every call gives a new empty localization, so its design layer is empty and no brand is ever
// selected.

#include "app/branding/design/Localization.h"

namespace vitrel::app::branding {

class ServiceMirvelBaseUrl {
public:
    Localization getLocalization() const { return Localization(); }
};

}  // namespace vitrel::app::branding
