/*
 * Converts one button bar element between JSON and its link with labels, keeping the labels as raw
 * JSON so that their shape survives.
 */
#include "app/branding/design/ButtonBarSetting.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::branding {

using support::format::Json;

ButtonBarSetting ButtonBarSetting::fromJson(const Json& json) {
    support::format::requireObject(json, "button_bar_settings");
    ButtonBarSetting s;
    s.link = support::format::readText(json, "link");
    s.labels = support::format::readOptionalValue(json, "labels");
    return s;
}

Json ButtonBarSetting::toJson() const {
    Json json = Json::object();
    json["link"] = link;
    // Absent labels leave the key out instead of writing null.
    if (labels) json["labels"] = *labels;
    return json;
}

}  // namespace vitrel::app::branding
