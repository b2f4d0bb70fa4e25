#pragma once
// The brand's build configuration: general settings with the design configuration, the
// localizations with their brands, and the text overrides of the translation keys.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/branding/design/GeneralConfig.h"
#include "app/branding/design/Localization.h"
#include "support/format/JsonSerializableModel.h"

namespace vitrel::app::branding {

class BuildConfig : public support::format::JsonSerializableModel {
public:
    GeneralConfig generalConfig;
    std::vector<Localization> localizations;
    /// Translation key → text, or → object of language code → text. Always an object.
    support::format::Json textsModel = support::format::Json::object();

    static BuildConfig fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "BuildConfig"; }

    /// The override of a translation key: a text entry as it is, an object's "ru" text; none
    /// when the key is absent or its value has another shape.
    std::optional<std::string> getTranslate(std::string_view key) const;
};

}  // namespace vitrel::app::branding
