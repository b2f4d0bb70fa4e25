#pragma once
// One element of "tapbar_settings": a tab of the brand's other applications.

#include <cstdint>
#include <string>

#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::branding {

class TapBarSetting : public support::format::JsonSerializableModel {
public:
    std::string deeplink;
    std::string icon;
    std::string iconActive;
    /// A JSON number with a fraction is truncated toward zero.
    std::int64_t order = 0;

    static TapBarSetting fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "TapBarSetting"; }
};

}  // namespace vitrel::app::branding
