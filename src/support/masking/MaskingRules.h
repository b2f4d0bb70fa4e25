#pragma once
// The one rule set for what never leaves the screen as text: credentials (passwords, tokens,
// the settings PIN, authorisation headers) and guests' personal data (phone and card numbers,
// surnames, loyalty QR and barcode data). Every text that is logged, reported or exported goes
// through these rules; the logger applies them to every event (Logger.h), so a new log line
// cannot forget them. rest::Masking builds the HTTP-shaped helpers on top.

#include <string>
#include <string_view>

#include "support/format/Json.h"

namespace vitrel::support::masking {

/// The text that stands in for a hidden value.
inline constexpr std::string_view kMask = "***";

/// What a key's value becomes.
enum class KeyRule {
    Keep,    ///< shown as it is
    Secret,  ///< a credential: the mask
    Phone,   ///< a phone number: every digit but the last four (and a short "+" country code)
             ///< starred, the layout kept: "+7 *** ***-12-47"
    Card,    ///< a card number: "**** " and its last four digits
    Hidden,  ///< personal data without a safe part (surname, QR/barcode data): the mask
};

/// Body keys that carry credentials: "password", "access_token", "refresh_token" and the
/// service menu's "settings_pin" (any case).
bool isSecretKey(std::string_view key);
/// Headers that carry credentials: "Authorization" and its relatives (any case).
bool isSecretHeader(std::string_view name);
/// The rule of a JSON or text key: secret body keys, then the guest's personal fields
/// "phoneNumber", "cardNumber", "surname" and "anonymousQrData" (any case). The first name
/// ("name") is kept: staff tell orders apart by it.
KeyRule ruleForKey(std::string_view key);

std::string maskPhone(std::string_view phone);
std::string maskCard(std::string_view card);
/// The value under the rule; an empty value stays empty for the personal rules.
std::string maskValue(KeyRule rule, std::string_view value);

/// The JSON value with the values of secret and personal keys masked at any depth.
format::Json maskJson(const format::Json& value);
/// Free text (log lines, error texts, cut-off or embedded bodies, exports): the values of
/// secret and personal keys in "key=value", "key: value" and "\"key\": \"value\"" shapes (also
/// with escaped quotes, JSON inside a JSON string), secret headers and "Bearer <token>"
/// credentials masked. Text without them comes back unchanged; masking twice changes nothing.
std::string maskFreeText(std::string_view in);

}  // namespace vitrel::support::masking
