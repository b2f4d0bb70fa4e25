/*
 * Decodes an order's loyalty block and writes it back. Nested recommendations and promotions go
 * through their own fromValue and toJson, while texts, counts and flags are read here with fixed
 * fallbacks. There are no optional members, so after decoding a missing key cannot be told from an
 * explicit default.
 */
#include "app/models/Loyalty.h"

#include "support/format/JsonRead.h"

namespace vitrel::app::models {

using namespace support::format;

Loyalty Loyalty::fromValue(JsonValueRef json) {
    requireObject(json, "");
    Loyalty l;
    // One malformed entry throws out of the whole decode; bad entries are not skipped.
    l.m_recommendations = readList(json, "recommendations", &Recommendation::fromValue);
    l.m_promotions = readList(json, "promotions", &Promotion::fromValue);
    l.m_anonymousGreetingText = readText(json, "anonymousGreetingText");
    l.m_anonymousLoyaltyText = readText(json, "anonymousLoyaltyText");
    l.m_anonymousQrData = readText(json, "anonymousQrData");
    l.m_clientGreetingMessage = readText(json, "clientGreetingMessage");
    // The fallbacks passed here match the member initialisers in the header. Keep the two in step,
    // or an empty object would decode differently from a default Loyalty.
    l.m_clientPointsTotal = readInteger(json, "clientPointsTotal", 0);
    l.m_clientPointsAvailable = readInteger(json, "clientPointsAvailable", 0);
    // Read as a real because spent points may be fractional: 12.5 is kept, where the integer
    // fields around it hold whole numbers.
    l.m_orderPointsSpent = readReal(json, "orderPointsSpent", 0);
    l.m_orderPointsEarned = readInteger(json, "orderPointsEarned", 0);
    l.m_promotionsApplied = readInteger(json, "promotionsApplied", 0);
    l.m_bonusEarnEnabled = readBool(json, "bonusEarnEnabled", false);
    l.m_loyaltyEnabled = readBool(json, "loyaltyEnabled", false);
    return l;
}

Json Loyalty::toJson() const {
    Json json = Json::object();
    Json recommendations = Json::array();
    for (const auto& r : m_recommendations) recommendations.push_back(r.toJson());
    // Moved, since the finished array is not used again and a copy would duplicate its entries.
    json["recommendations"] = std::move(recommendations);
    Json promotions = Json::array();
    for (const auto& p : m_promotions) promotions.push_back(p.toJson());
    json["promotions"] = std::move(promotions);
    json["anonymousGreetingText"] = m_anonymousGreetingText;
    json["anonymousLoyaltyText"] = m_anonymousLoyaltyText;
    json["anonymousQrData"] = m_anonymousQrData;
    json["clientGreetingMessage"] = m_clientGreetingMessage;
    json["clientPointsTotal"] = m_clientPointsTotal;
    json["clientPointsAvailable"] = m_clientPointsAvailable;
    json["orderPointsSpent"] = m_orderPointsSpent;
    json["orderPointsEarned"] = m_orderPointsEarned;
    json["promotionsApplied"] = m_promotionsApplied;
    json["bonusEarnEnabled"] = m_bonusEarnEnabled;
    json["loyaltyEnabled"] = m_loyaltyEnabled;
    return json;
}

}  // namespace vitrel::app::models
