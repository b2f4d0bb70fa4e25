/*
 * Reads a brand from JSON and writes it back, leaving the design section to DesignConfig; both
 * directions use the same four keys.
 */
#include "app/branding/design/Brand.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::branding {

using support::format::Json;

Brand Brand::fromJson(const Json& json) {
    support::format::requireObject(json, "brand");
    Brand b;
    b.name = support::format::readText(json, "name");
    b.companyName = support::format::readText(json, "company_name");
    b.slug = support::format::readText(json, "slug");
    // When findJson yields nothing, designConfig stays default-built, and toJson then writes an
    // empty object under "config".
    if (const Json* config = support::format::findJson(json, "config"))
        b.designConfig =
            support::format::readNested("config", [&] { return DesignConfig::fromJson(*config); });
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
