#pragma once
// The payloads service's answer for a pairing code; kept as the display's pairing.

#include <cstdint>
#include <string>

#include "app/models/backend/PayloadData.h"

namespace vitrel::app::models {

class RootPayload : public support::format::JsonSerializableModel {
public:
    RootPayload(std::int64_t secondsLeft, PayloadData payload);

    /// "seconds_left" and "payload" are required.
    static RootPayload fromJson(const support::format::Json& json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "RootPayload"; }

    std::int64_t secondsLeft() const { return m_secondsLeft; }
    const PayloadData& payload() const { return m_payload; }

    /// The paired POS terminal's id.
    const std::string& terminalId() const { return m_payload.connection().terminalId(); }
    /// The component the display's tasks are addressed to.
    const std::string& componentName() const { return m_payload.connection().componentName(); }
    const std::string& restaurantName() const {
        return m_payload.terminalInfo().restaurant().name();
    }

private:
    std::int64_t m_secondsLeft;
    PayloadData m_payload;
};

}  // namespace vitrel::app::models
