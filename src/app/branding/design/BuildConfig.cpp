/*
 * Turns the build configuration into typed parts and back, and answers translation lookups from
 * the text overrides, which are kept as raw JSON and interpreted at lookup time.
 */
#include "app/branding/design/BuildConfig.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::branding {

using support::format::Json;
namespace dj = support::format;

BuildConfig BuildConfig::fromJson(const Json& json) {
    dj::requireObject(json, "build configuration");
    BuildConfig b;
    if (const Json* general = dj::findJson(json, "general_config"))
        b.generalConfig =
            dj::readNested("general_config", [&] { return GeneralConfig::fromJson(*general); });
    if (const Json* list = dj::findJson(json, "localizations")) {
        // Without this check an object would be iterated too, and its values taken for
        // localizations.
        if (!list->is_array()) dj::failExpected("localizations", "a list");
        for (const auto& item : *list)
            b.localizations.push_back(
                dj::readNested("localizations", [&] { return Localization::fromJson(item); }));
    }
    if (const Json* texts = dj::findJson(json, "texts_model")) {
        // The shape of the single entries is not checked here; getTranslate skips those it cannot
        // use.
        dj::requireObject(*texts, "texts_model");
        b.textsModel = *texts;
    }
    return b;
}

Json BuildConfig::toJson() const {
    Json json = Json::object();
    json["general_config"] = generalConfig.toJson();
    Json list = Json::array();
    for (const auto& l : localizations) list.push_back(l.toJson());
    json["localizations"] = std::move(list);
    json["texts_model"] = textsModel;
    return json;
}

// With {"a": "X", "b": {"ru": "Y"}, "c": {"en": "Z"}}, "a" gives X, "b" gives Y and "c" gives
// none.
std::optional<std::string> BuildConfig::getTranslate(std::string_view key) const {
    // textsModel is a public member, so its shape is checked again before the search.
    if (!textsModel.is_object()) return std::nullopt;
    auto it = textsModel.find(key);
    if (it == textsModel.end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_object()) {
        auto ru = it->find("ru");
        if (ru != it->end() && ru->is_string()) return ru->get<std::string>();
    }
    return std::nullopt;
}

}  // namespace vitrel::app::branding
