/*
 * Maps one tab entry between JSON and its fields. Reading is strict about "order": any number form
 * is brought to a signed 64-bit integer or refused, while writing gives that integer back, so a
 * fraction does not survive a round trip.
 */
#include "app/branding/design/TapBarSetting.h"

#include <cmath>
#include <limits>

#include "support/format/JsonRead.h"

namespace vitrel::app::branding {

using support::format::Json;

TapBarSetting TapBarSetting::fromJson(const Json& json) {
    support::format::requireObject(json, "tapbar_settings");
    TapBarSetting s;
    s.deeplink = support::format::readText(json, "deeplink");
    s.icon = support::format::readText(json, "icon");
    s.iconActive = support::format::readText(json, "icon_active");
    if (const Json* order = support::format::findJson(json, "order")) {
        // The unsigned case must come first, because the library also counts an unsigned number as
        // an integer and reading one above the signed maximum directly would wrap to a negative
        // order.
        if (order->is_number_unsigned()) {
            if (order->get<std::uint64_t>() >
                std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                support::format::failExpected("order", "an integer in range");
            s.order = std::int64_t(order->get<std::uint64_t>());
        } else if (order->is_number_integer()) {
            s.order = order->get<std::int64_t>();
        } else if (order->is_number_float()) {
            // 2.9 becomes 2 and -2.9 becomes -2. The upper test is >= because the largest 64-bit
            // integer rounds up to 2^63 as a double, which no longer fits.
            const double v = std::trunc(order->get<double>());
            // Out of the integer range cannot be an order; refuse it rather than overflow.
            if (std::isnan(v) || v < double(std::numeric_limits<std::int64_t>::min()) ||
                v >= double(std::numeric_limits<std::int64_t>::max()))
                support::format::failExpected("order", "an integer in range");
            s.order = std::int64_t(v);
        } else {
            support::format::failExpected("order", "a number");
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
