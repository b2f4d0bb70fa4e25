#pragma once
// One element of "button_bar_settings": a link and free-form labels.

#include <optional>
#include <string>

#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::branding {

class ButtonBarSetting : public support::format::JsonSerializableModel {
public:
    std::string link;
    /// Any JSON value; written only when present.
    std::optional<support::format::Json> labels;

    static ButtonBarSetting fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "ButtonBarSetting"; }
};

}  // namespace vitrel::app::branding
