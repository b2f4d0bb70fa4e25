#pragma once
// "questionnaire": which profile fields the brand's other applications ask for. Each value is
// any JSON value and is written only when present.

#include <optional>
#include <string>

#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::branding {

class DesignConfigQuestionnaire : public support::format::JsonSerializableModel {
public:
    std::optional<support::format::Json> sex;
    std::optional<support::format::Json> email;
    std::optional<support::format::Json> lastName;
    std::optional<support::format::Json> birthDate;
    std::optional<support::format::Json> firstName;

    static DesignConfigQuestionnaire fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "DesignConfigQuestionnaire"; }
};

}  // namespace vitrel::app::branding
