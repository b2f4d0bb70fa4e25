#include "app/models/backend/RootPayload.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using support::format::Json;
using namespace support::format;

RootPayload::RootPayload(std::int64_t secondsLeft, PayloadData payload)
    : m_secondsLeft(secondsLeft), m_payload(std::move(payload)) {}

RootPayload RootPayload::fromJson(const Json& json) {
    constexpr const char* r = "RootPayload";
    const Json& o = recordObject(json, r);
    // Braces: the fields are read in table order, so the first bad key is the one named.
    return RootPayload{requiredInteger(o, "seconds_left", r),
                       PayloadData::fromJson(requiredObject(o, "payload", r))};
}

Json RootPayload::toJson() const {
    Json j = Json::object();
    j["seconds_left"] = m_secondsLeft;
    j["payload"] = m_payload.toJson();
    return j;
}

}  // namespace vitrel::app::models
