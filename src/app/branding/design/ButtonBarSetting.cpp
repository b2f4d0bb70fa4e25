#include "app/branding/design/ButtonBarSetting.h"

#include "app/branding/design/DesignJson.h"

namespace vitrel::app::branding {

using support::format::Json;

ButtonBarSetting ButtonBarSetting::fromJson(const Json& json) {
    designjson::requireObject(json, "button_bar_settings");
    ButtonBarSetting s;
    s.link = designjson::textOrEmpty(json, "link");
    s.labels = designjson::optionalValue(json, "labels");
    return s;
}

Json ButtonBarSetting::toJson() const {
    Json json = Json::object();
    json["link"] = link;
    if (labels) json["labels"] = *labels;
    return json;
}

}  // namespace vitrel::app::branding
