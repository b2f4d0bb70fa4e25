#include "app/branding/design/Brand.h"

#include "app/branding/design/DesignJson.h"

namespace vitrel::app::branding {

using support::format::Json;

Brand Brand::fromJson(const Json& json) {
    designjson::requireObject(json, "brand");
    Brand b;
    b.name = designjson::textOrEmpty(json, "name");
    b.companyName = designjson::textOrEmpty(json, "company_name");
    b.slug = designjson::textOrEmpty(json, "slug");
    if (const Json* config = designjson::find(json, "config"))
        b.designConfig = designjson::nested("config", [&] { return DesignConfig::fromJson(*config); });
    return b;
}

Json Brand::toJson() const {
    Json json = Json::object();
    json["name"] = name;
    json["company_name"] = companyName;
    json["slug"] = slug;
    json["config"] = designConfig.toJson();
    return json;
}

}  // namespace vitrel::app::branding
