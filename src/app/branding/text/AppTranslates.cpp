/*
 * Holds the built-in text table and answers lookups by key and by name. One constexpr array
 * carries the key, its name and its default text, and the other functions read from that array.
 * Its order is what makes lookup by key work: the enumerator's number is used directly as the
 * array index. A compile-time check ties the two orders together, so moving an enumerator without
 * its entry stops the build. The way back, from a name to a key, is a linear search.
 */
#include "app/branding/text/AppTranslates.h"

namespace vitrel::app::branding {

namespace {

// Both views point at string literals, which live as long as the program. That is why the lookups
// below can hand out a std::string_view without copying, and why an entry must not be built from a
// temporary string.
struct Entry {
    AppTranslates key;
    // Must be spelled exactly like the enumerator, because overrides and table texts are looked up
    // under it. The compile-time check compares keys and not names, so the spelling is kept by
    // hand.
    std::string_view name;
    std::string_view text;
};

// In declaration order, so an entry sits at its key's index. "\u00a0" is a no-break space,
// "\u2028" a line separator (a line break that does not end the paragraph); the dash in
// dialogConnectMessage is an en dash.
constexpr std::array<Entry, kAppTranslatesCount> kEntries{{
    {AppTranslates::errorUnknown, "errorUnknown", "Что-то пошло не так"},
    {AppTranslates::errorConnection, "errorConnection", "Не удалось подключиться к интернету"},
    {AppTranslates::alertAccept, "alertAccept", "Понятно"},
    {AppTranslates::alertRepeat, "alertRepeat", "Повторить"},
    {AppTranslates::alertError, "alertError", "Ошибка"},
    {AppTranslates::authErrorTitle, "authErrorTitle", "Не удалось войти в аккаунт"},
    {AppTranslates::buttonCancel, "buttonCancel", "Отмена"},
    {AppTranslates::dialogConnectTitle, "dialogConnectTitle", "Подключить\u2028терминал"},
    {AppTranslates::dialogConnectMessage, "dialogConnectMessage",
     "Введите код, либо воспользуйтесь\nсканером QR–кода"},
    {AppTranslates::dialogConnectFieldHint, "dialogConnectFieldHint", "Код"},
    {AppTranslates::dialogConnectButton, "dialogConnectButton", "Принять"},
    {AppTranslates::dialogConnectErrorCode, "dialogConnectErrorCode", "Неверный код"},
    {AppTranslates::profileGreeting, "profileGreeting", "Привет,"},
    {AppTranslates::connectConfirmTitle, "connectConfirmTitle", "Подключение"},
    {AppTranslates::connectConfirmMessage, "connectConfirmMessage",
     "Вы хотите подключить терминал в\u00a0ресторане %s?"},
    {AppTranslates::connectConfirmAccept, "connectConfirmAccept", "Да, подключить"},
    {AppTranslates::disconnectTitle, "disconnectTitle", "Подключение"},
    {AppTranslates::disconnectMessage, "disconnectMessage",
     "Вы хотите отключить терминал в ресторане %s"},
    {AppTranslates::disconnectAccept, "disconnectAccept", "Да, отключить"},
    {AppTranslates::connectSuccessTitle, "connectSuccessTitle", "Вы подключены\nк\u00a0терминалу"},
    {AppTranslates::connectSuccessMessage, "connectSuccessMessage",
     "Терминал №%s\u2028в ресторане %s"},
    {AppTranslates::connectSuccessAction, "connectSuccessAction", "Отвязать терминал"},
    {AppTranslates::settingsPinTitle, "settingsPinTitle", "Введите пинкод"},
    {AppTranslates::settingsPinAction, "settingsPinAction", "Принять"},
    {AppTranslates::settingsPinErrorCode, "settingsPinErrorCode", "Неверный код"},
    {AppTranslates::settingsPinLocked, "settingsPinLocked",
     "Слишком много неверных попыток. Повторите через %s"},
    {AppTranslates::orderTitle, "orderTitle", "Заказ"},
    {AppTranslates::orderPromotions, "orderPromotions", "Акций сработало"},
    {AppTranslates::orderFutureBonuses, "orderFutureBonuses", "Начислится баллов"},
    {AppTranslates::orderFutureBonusesAnonym, "orderFutureBonusesAnonym", "Вы могли бы накопить"},
    {AppTranslates::orderModifiersTitle, "orderModifiersTitle", "Добавки"},
    {AppTranslates::orderSummaryName, "orderSummaryName", "Сумма заказа"},
    {AppTranslates::orderSummaryDiscount, "orderSummaryDiscount", "Скидка по акциям"},
    {AppTranslates::orderSummaryPoints, "orderSummaryPoints", "Спишется баллов"},
    {AppTranslates::orderSummaryTotal, "orderSummaryTotal", "Итого"},
    {AppTranslates::pluralBonusZero, "pluralBonusZero", "Баллов"},
    {AppTranslates::pluralBonusOne, "pluralBonusOne", "Балл"},
    {AppTranslates::pluralBonusTwo, "pluralBonusTwo", "Балла"},
    {AppTranslates::pluralBonusFew, "pluralBonusFew", "Балла"},
    {AppTranslates::pluralBonusMany, "pluralBonusMany", "Баллов"},
    {AppTranslates::pluralBonusOther, "pluralBonusOther", "Баллов"},
    {AppTranslates::recommendationsTitle, "recommendationsTitle", "Рекомендуем\nпопробовать"},
    {AppTranslates::dialogPaymentTitle, "dialogPaymentTitle", "Оплата заказа"},
    {AppTranslates::dialogPaymentMessage, "dialogPaymentMessage", "Пожалуйста, оплатите заказ"},
    {AppTranslates::dialogPaymentSuccessTitle, "dialogPaymentSuccessTitle", "Заказ оплачен"},
    {AppTranslates::dialogPaymentSuccessMessageAnonym, "dialogPaymentSuccessMessageAnonym",
     "Спасибо за заказ!"},
    {AppTranslates::dialogPaymentSuccessMessageClientName, "dialogPaymentSuccessMessageClientName",
     "%s, вам начислено"},
    // The thanks of a named client when no points line follows (the text above would stop
    // mid-sentence).
    {AppTranslates::dialogPaymentSuccessMessageClientThanks,
     "dialogPaymentSuccessMessageClientThanks", "%s, спасибо за заказ!"},
}};

// Compares each key's number with its position, for example alertAccept must sit at index 2. If
// kAppTranslatesCount is raised without a new entry, the spare element is zero-filled: with a
// count of 49 and 48 entries, element 48 would hold errorUnknown (0), and 0 != 48 fails the build.
// A new key therefore takes three edits: the enumerator, the entry at the same position, and the
// count.
constexpr bool entriesInOrder() {
    for (std::size_t i = 0; i < kEntries.size(); ++i)
        if (static_cast<std::size_t>(kEntries[i].key) != i) return false;
    return true;
}
static_assert(entriesInOrder(), "every key needs its entry, in declaration order");

// Constant time with no range check, so the key must be a declared enumerator. A number cast to
// AppTranslates from outside has to be checked against kAppTranslatesCount first.
const Entry& entryOf(AppTranslates key) {
    return kEntries[static_cast<std::size_t>(key)];
}

}  // namespace

const std::array<AppTranslates, kAppTranslatesCount>& allAppTranslates() {
    // Built once, on the first call, and shared by later calls, so the returned reference stays
    // valid. Initialization of a local static is thread-safe in C++.
    static const std::array<AppTranslates, kAppTranslatesCount> all = [] {
        std::array<AppTranslates, kAppTranslatesCount> keys{};
        for (std::size_t i = 0; i < kEntries.size(); ++i) keys[i] = kEntries[i].key;
        return keys;
    }();
    return all;
}

// The view refers to a literal and does not expire, but callers that need a std::string, such as a
// map lookup, must make their own copy.
std::string_view keyName(AppTranslates key) {
    return entryOf(key).name;
}

std::string_view defaultText(AppTranslates key) {
    return entryOf(key).text;
}

// The match is exact and case-sensitive: "orderTitle" finds its key, while "OrderTitle" and an
// empty name give nothing. The scan covers at most 48 entries.
std::optional<AppTranslates> appTranslatesFromName(std::string_view name) {
    for (const Entry& e : kEntries)
        if (e.name == name) return e.key;
    return std::nullopt;
}

}  // namespace vitrel::app::branding
