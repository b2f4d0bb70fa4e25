#pragma once
// One brand of a localization; the display reads only its design section (font loader).

#include <string>

#include "app/branding/design/DesignConfig.h"
#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::branding {

class Brand : public support::format::JsonSerializableModel {
public:
    std::string name;
    std::string companyName;
    std::string slug;
    DesignConfig designConfig;

    static Brand fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "Brand"; }
};

}  // namespace vitrel::app::branding
