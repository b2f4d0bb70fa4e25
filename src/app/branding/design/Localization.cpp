/*
 * Reads and writes one localization, leaving its design section and each brand to their own
 * classes. Reading also brings the server address to a form ending in a slash, while writing puts
 * out the fields as they stand.
 */
#include "app/branding/design/Localization.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::branding {

using support::format::Json;
namespace dj = support::format;

Localization Localization::fromJson(const Json& json) {
    dj::requireObject(json, "localization");
    Localization l;
    l.name = dj::readText(json, "name");
    l.serverUrl = dj::readText(json, "server_url");
    if (const Json* config = dj::findJson(json, "config"))
        l.designConfig = dj::readNested("config", [&] { return DesignConfig::fromJson(*config); });
    if (const Json* domains = dj::findJson(json, "associated_domains"))
        l.associatedDomains = dj::textListValue(*domains, "associated_domains");
    // The array check comes before the loop because iterating a JSON object would visit its member
    // values as if they were brands.
    if (const Json* brands = dj::findJson(json, "brands")) {
        if (!brands->is_array()) dj::failExpected("brands", "a list");
        for (const auto& brand : *brands)
            l.brands.push_back(dj::readNested("brands", [&] { return Brand::fromJson(brand); }));
    }
    // Runs after the text is read, so "host" becomes "host/", "host/" stays unchanged and an empty
    // text becomes "/".
    if (!l.serverUrl.ends_with('/')) l.serverUrl += '/';
    return l;
}

Json Localization::toJson() const {
    Json json = Json::object();
    json["name"] = name;
    json["server_url"] = serverUrl;
    json["config"] = designConfig.toJson();
    json["associated_domains"] = associatedDomains;
    // Starts as an explicit array so that a record without brands writes [] and not null.
    Json list = Json::array();
    for (const auto& brand : brands) list.push_back(brand.toJson());
    json["brands"] = std::move(list);
    return json;
}

}  // namespace vitrel::app::branding
