#pragma once
// The translation keys of every visible text, each with its built-in Russian default text.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vitrel::app::branding {

/// A translation key; the enumerator's name is the key used for lookups.
enum class AppTranslates {
    errorUnknown,
    errorConnection,
    alertAccept,
    alertRepeat,
    alertError,
    authErrorTitle,
    buttonCancel,
    dialogConnectTitle,
    dialogConnectMessage,
    dialogConnectFieldHint,
    dialogConnectButton,
    dialogConnectErrorCode,
    profileGreeting,
    connectConfirmTitle,
    connectConfirmMessage,
    connectConfirmAccept,
    disconnectTitle,
    disconnectMessage,
    disconnectAccept,
    connectSuccessTitle,
    connectSuccessMessage,
    connectSuccessAction,
    settingsPinTitle,
    settingsPinAction,
    settingsPinErrorCode,
    settingsPinLocked,
    orderTitle,
    orderPromotions,
    orderFutureBonuses,
    orderFutureBonusesAnonym,
    orderModifiersTitle,
    orderSummaryName,
    orderSummaryDiscount,
    orderSummaryPoints,
    orderSummaryTotal,
    pluralBonusZero,
    pluralBonusOne,
    pluralBonusTwo,
    pluralBonusFew,
    pluralBonusMany,
    pluralBonusOther,
    recommendationsTitle,
    dialogPaymentTitle,
    dialogPaymentMessage,
    dialogPaymentSuccessTitle,
    dialogPaymentSuccessMessageAnonym,
    dialogPaymentSuccessMessageClientName,
    dialogPaymentSuccessMessageClientThanks,
};

inline constexpr std::size_t kAppTranslatesCount = 48;

/// Every key in declaration order.
const std::array<AppTranslates, kAppTranslatesCount>& allAppTranslates();

/// The key's name, spelled exactly as the enumerator ("orderTitle").
std::string_view keyName(AppTranslates key);

/// The built-in Russian text of the key (UTF-8; may hold line breaks and "%s" places).
std::string_view defaultText(AppTranslates key);

/// The key with that name, or nothing for an unknown name.
std::optional<AppTranslates> appTranslatesFromName(std::string_view name);

}  // namespace vitrel::app::branding
