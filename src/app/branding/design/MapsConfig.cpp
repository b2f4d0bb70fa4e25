#include "app/branding/design/MapsConfig.h"

#include "app/branding/design/DesignJson.h"

namespace vitrel::app::branding {

using support::format::Json;

MapsConfig MapsConfig::fromJson(const Json& json) {
    designjson::requireObject(json, "maps");
    MapsConfig m;
    m.mapService = designjson::textOrEmpty(json, "map_service");
    m.homescreenMap = designjson::textOrEmpty(json, "homescreen_map");
    m.mapStyle = designjson::textOrEmpty(json, "map_style");
    m.apiKey = designjson::textOrEmpty(json, "api_key");
    m.yandexWebApiKey = designjson::textOrEmpty(json, "yandex_web_api_key");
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
