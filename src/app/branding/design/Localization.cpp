#include "app/branding/design/Localization.h"

#include "app/branding/design/DesignJson.h"

namespace vitrel::app::branding {

using support::format::Json;
namespace dj = designjson;

Localization Localization::fromJson(const Json& json) {
    dj::requireObject(json, "localization");
    Localization l;
    l.name = dj::textOrEmpty(json, "name");
    l.serverUrl = dj::textOrEmpty(json, "server_url");
    if (const Json* config = dj::find(json, "config"))
        l.designConfig = dj::nested("config", [&] { return DesignConfig::fromJson(*config); });
    if (const Json* domains = dj::find(json, "associated_domains"))
        l.associatedDomains = dj::textList(*domains, "associated_domains");
    if (const Json* brands = dj::find(json, "brands")) {
        if (!brands->is_array()) dj::fail("brands", "a list");
        for (const auto& brand : *brands)
            l.brands.push_back(dj::nested("brands", [&] { return Brand::fromJson(brand); }));
    }
    if (!l.serverUrl.ends_with('/')) l.serverUrl += '/';
    return l;
}

Json Localization::toJson() const {
    Json json = Json::object();
    json["name"] = name;
    json["server_url"] = serverUrl;
    json["config"] = designConfig.toJson();
    json["associated_domains"] = associatedDomains;
    Json list = Json::array();
    for (const auto& brand : brands) list.push_back(brand.toJson());
    json["brands"] = std::move(list);
    return json;
}

}  // namespace vitrel::app::branding
