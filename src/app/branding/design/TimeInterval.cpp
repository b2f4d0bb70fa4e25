/*
 * Carries a pair of time texts to and from a JSON object; the texts pass through as plain strings,
 * so their format and order are for the user to interpret.
 */
#include "app/branding/design/TimeInterval.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::branding {

using support::format::Json;

TimeInterval TimeInterval::fromJson(const Json& json) {
    support::format::requireObject(json, "time interval");
    TimeInterval t;
    t.from = support::format::readText(json, "from");
    t.to = support::format::readText(json, "to");
    return t;
}

Json TimeInterval::toJson() const {
    Json json = Json::object();
    json["from"] = from;
    json["to"] = to;
    return json;
}

}  // namespace vitrel::app::branding
