#include "app/branding/design/TapBarSetting.h"

#include <cmath>
#include <limits>

#include "app/branding/design/DesignJson.h"

namespace vitrel::app::branding {

using support::format::Json;

TapBarSetting TapBarSetting::fromJson(const Json& json) {
    designjson::requireObject(json, "tapbar_settings");
    TapBarSetting s;
    s.deeplink = designjson::textOrEmpty(json, "deeplink");
    s.icon = designjson::textOrEmpty(json, "icon");
    s.iconActive = designjson::textOrEmpty(json, "icon_active");
    if (const Json* order = designjson::find(json, "order")) {
        if (order->is_number_unsigned()) {
            if (order->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                designjson::fail("order", "an integer in range");
            s.order = std::int64_t(order->get<std::uint64_t>());
        } else if (order->is_number_integer()) {
            s.order = order->get<std::int64_t>();
        } else if (order->is_number_float()) {
            const double v = std::trunc(order->get<double>());
            // Out of the integer range cannot be an order; refuse it rather than overflow.
            if (!(v >= double(std::numeric_limits<std::int64_t>::min()) &&
                  v < double(std::numeric_limits<std::int64_t>::max())))
                designjson::fail("order", "an integer in range");
            s.order = std::int64_t(v);
        } else {
            designjson::fail("order", "a number");
        }
    }
    return s;
}

Json TapBarSetting::toJson() const {
    Json json = Json::object();
    json["deeplink"] = deeplink;
    json["icon"] = icon;
    json["icon_active"] = iconActive;
    json["order"] = order;
    return json;
}

}  // namespace vitrel::app::branding
