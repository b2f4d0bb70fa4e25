/*
 * Turns JSON values into decimals, trying the exact sources first (integers, then the kept number
 * text) and falling back to the double, and writes decimals as strings so no reader rounds them.
 */
#include "support/format/DecimalConverter.h"

#include "support/format/JsonLexer.h"

namespace vitrel::support::format {

Decimal DecimalConverter::fromJson(JsonValueRef value) {
    if (value.isNull()) return Decimal();
    if (value.isString()) return Decimal::parse(value.string());
    if (value.isNumber()) {
        if (const auto v = value.signedInteger()) return Decimal(*v);
        if (const auto v = value.unsignedInteger()) return Decimal(*v);
        if (const auto text = value.numberText()) {
            // Must precede tryParse: "1e400" is within the decimal limits and would otherwise be
            // accepted.
            if (jsonRealTooLarge(*text)) throw JsonFormatError("number too large");
            // Beyond the decimal limits (thousands of digits) only the double is left.
            if (auto exact = Decimal::tryParse(*text)) return *std::move(exact);
        }
        return Decimal::fromDouble(value.real());
    }
    throw JsonFormatError(std::string("expected a decimal, got ") + value.typeName());
}

Json DecimalConverter::toJson(const Decimal& value) {
    return value.toString();
}

}  // namespace vitrel::support::format
