#pragma once
// Loyalty data of an order: greetings, points, promotions and recommendations.

#include <cstdint>
#include <string>
#include <vector>

#include "app/models/Promotion.h"
#include "app/models/Recommendation.h"
#include "support/format/JsonSerializableModel.h"
#include "support/format/JsonValueRef.h"

namespace vitrel::app::models {

class Loyalty : public support::format::JsonSerializableModel {
public:
    /// Every count 0, every text empty, every flag false, every list empty.
    Loyalty() = default;

    /// Throws support::format::JsonFormatError on a value of the wrong type.
    static Loyalty fromJson(const support::format::Json& json) { return fromValue(json); }
    /// The same from either a Json tree or a JsonTape.
    static Loyalty fromValue(support::format::JsonValueRef json);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "Loyalty"; }

    const std::vector<Recommendation>& recommendations() const { return m_recommendations; }
    const std::vector<Promotion>& promotions() const { return m_promotions; }
    /// Greeting for a guest without a loyalty client.
    const std::string& anonymousGreetingText() const { return m_anonymousGreetingText; }
    /// Loyalty invitation for such a guest.
    const std::string& anonymousLoyaltyText() const { return m_anonymousLoyaltyText; }
    /// Data of the loyalty QR code for such a guest.
    const std::string& anonymousQrData() const { return m_anonymousQrData; }
    /// Greeting for the identified client.
    const std::string& clientGreetingMessage() const { return m_clientGreetingMessage; }
    std::int64_t clientPointsTotal() const { return m_clientPointsTotal; }
    /// Points the client may spend.
    std::int64_t clientPointsAvailable() const { return m_clientPointsAvailable; }
    /// Points spent on this order; the only real-valued count.
    double orderPointsSpent() const { return m_orderPointsSpent; }
    std::int64_t orderPointsEarned() const { return m_orderPointsEarned; }
    std::int64_t promotionsApplied() const { return m_promotionsApplied; }
    bool bonusEarnEnabled() const { return m_bonusEarnEnabled; }
    bool loyaltyEnabled() const { return m_loyaltyEnabled; }

private:
    std::vector<Recommendation> m_recommendations;
    std::vector<Promotion> m_promotions;
    std::string m_anonymousGreetingText;
    std::string m_anonymousLoyaltyText;
    std::string m_anonymousQrData;
    std::string m_clientGreetingMessage;
    std::int64_t m_clientPointsTotal = 0;
    std::int64_t m_clientPointsAvailable = 0;
    double m_orderPointsSpent = 0;
    std::int64_t m_orderPointsEarned = 0;
    std::int64_t m_promotionsApplied = 0;
    bool m_bonusEarnEnabled = false;
    bool m_loyaltyEnabled = false;
};

}  // namespace vitrel::app::models
