#pragma once
// The display's picture of the paired POS terminal: which POS screen is open, the greeting and
// the current order. Decoded whole from the POS side's JSON and replaced whole, never patched.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/Order.h"
#include "support/format/JsonSerializableModel.h"
#include "support/format/JsonValueRef.h"

namespace vitrel::app::models {

class AppContext : public support::format::JsonSerializableModel {
public:
    /// No order, no greeting images, every other field absent.
    AppContext() = default;

    /// All or nothing: a value of the wrong type anywhere inside throws
    /// support::format::JsonFormatError naming its path; missing keys take their defaults.
    static AppContext fromJson(const support::format::Json& json) { return fromValue(json); }
    /// The same from either a Json tree or a JsonTape.
    static AppContext fromValue(support::format::JsonValueRef json);
    /// Decodes the JSON text directly, several times faster than parsing into a Json first;
    /// money keeps the digits it was written with, even beyond what a double holds. Throws
    /// support::format::JsonFormatError on malformed text as on a wrong type.
    static AppContext fromJsonText(std::string_view text);
    support::format::Json toJson() const override;
    std::string typeName() const override { return "AppContext"; }

    /// Id of the POS terminal that sent the context.
    const std::optional<std::string>& terminalId() const { return m_terminalId; }
    const std::optional<std::string>& greetingText() const { return m_greetingText; }
    /// URL of the greeting's logo.
    const std::optional<std::string>& greetingLogoImage() const { return m_greetingLogoImage; }
    /// URLs of the idle-carousel images.
    const std::vector<std::string>& greetingPromoImages() const { return m_greetingPromoImages; }
    /// Name of the screen open on the POS.
    const std::optional<std::string>& currentIikoScreen() const { return m_currentIikoScreen; }
    const std::optional<bool>& orderOpened() const { return m_orderOpened; }
    const std::optional<Order>& order() const { return m_order; }

    /// The POS shows its payment screen.
    bool isPaymentScreen() const { return m_currentIikoScreen == "OrderPayScreen"; }

private:
    std::optional<std::string> m_terminalId;
    std::optional<std::string> m_greetingText;
    std::optional<std::string> m_greetingLogoImage;
    std::vector<std::string> m_greetingPromoImages;
    std::optional<std::string> m_currentIikoScreen;
    std::optional<bool> m_orderOpened;
    std::optional<Order> m_order;
};

}  // namespace vitrel::app::models
