/*
 * Maps the map settings to and from one JSON object; fromJson and toJson use the same five keys,
 * so a new field has to be added to both or it is lost on a round trip.
 */
#include "app/branding/design/MapsConfig.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::branding {

using support::format::Json;

MapsConfig MapsConfig::fromJson(const Json& json) {
    // The shape is checked before the first key is read.
    support::format::requireObject(json, "maps");
    MapsConfig m;
    m.mapService = support::format::readText(json, "map_service");
    m.homescreenMap = support::format::readText(json, "homescreen_map");
    m.mapStyle = support::format::readText(json, "map_style");
    m.apiKey = support::format::readText(json, "api_key");
    m.yandexWebApiKey = support::format::readText(json, "yandex_web_api_key");
    return m;
}

Json MapsConfig::toJson() const {
    Json json = Json::object();
    json["map_service"] = mapService;
    json["homescreen_map"] = homescreenMap;
    json["map_style"] = mapStyle;
    json["api_key"] = apiKey;
    json["yandex_web_api_key"] = yandexWebApiKey;
    return json;
}

}  // namespace vitrel::app::branding
