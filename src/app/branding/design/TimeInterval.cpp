#include "app/branding/design/TimeInterval.h"

#include "app/branding/design/DesignJson.h"

namespace vitrel::app::branding {

using support::format::Json;

TimeInterval TimeInterval::fromJson(const Json& json) {
    designjson::requireObject(json, "time interval");
    TimeInterval t;
    t.from = designjson::textOrEmpty(json, "from");
    t.to = designjson::textOrEmpty(json, "to");
    return t;
}

Json TimeInterval::toJson() const {
    Json json = Json::object();
    json["from"] = from;
    json["to"] = to;
    return json;
}

}  // namespace vitrel::app::branding
