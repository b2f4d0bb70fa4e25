#pragma once
// One localization of the build configuration: server, design section and brands.

#include <string>
#include <vector>

#include "app/branding/design/Brand.h"
#include "app/branding/design/DesignConfig.h"
#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::branding {

class Localization : public support::format::JsonSerializableModel {
public:
    std::string name;
    /// Always ends with "/" once read from JSON (a missing one reads as "/").
    std::string serverUrl;
    DesignConfig designConfig;
    std::vector<std::string> associatedDomains;
    std::vector<Brand> brands;

    static Localization fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "Localization"; }
};

}  // namespace vitrel::app::branding
