#pragma once
// One entry of "category_schedule": a "from" and "to" time text.

#include <string>

#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::branding {

class TimeInterval : public support::format::JsonSerializableModel {
public:
    std::string from;
    std::string to;

    static TimeInterval fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "TimeInterval"; }
};

}  // namespace vitrel::app::branding
