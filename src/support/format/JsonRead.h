#pragma once
// Field readers shared by the JSON records, over a Json tree or a JsonTape alike. Lenient about
// missing keys (a missing key and a null value both give the field's default), strict about
// types: a value of the wrong type throws JsonFormatError whose path names where it sits
// ("orderItems[2].primary.price").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/format/Decimal.h"
#include "support/format/Json.h"
#include "support/format/JsonValueRef.h"

namespace vitrel::support::format {

/// The member under key, absent when the key is missing or its value is null.
std::optional<JsonValueRef> findField(JsonValueRef object, std::string_view key);
/// Throws unless value is an object; the error's path is `path`.
void requireObject(JsonValueRef value, std::string_view path);

/// Rethrows inner with path put in front of its own path.
[[noreturn]] void rethrowInside(std::string_view path, const JsonFormatError& inner);

/// Value conversions (no key); each throws JsonFormatError on the wrong type.
std::string textValue(JsonValueRef value);
/// A number truncated toward zero; numbers beyond the signed 64-bit range throw.
std::int64_t integerValue(JsonValueRef value);
double realValue(JsonValueRef value);
/// A JSON number of any kind, ExactNumber included.
bool isJsonNumber(JsonValueRef value);

std::optional<std::string> readOptionalText(JsonValueRef object, std::string_view key);
/// Empty text when missing.
std::string readText(JsonValueRef object, std::string_view key);
std::int64_t readInteger(JsonValueRef object, std::string_view key, std::int64_t fallback);
double readReal(JsonValueRef object, std::string_view key, double fallback);
std::optional<bool> readOptionalBool(JsonValueRef object, std::string_view key);
bool readBool(JsonValueRef object, std::string_view key, bool fallback);
/// 0 when missing; see DecimalConverter::fromJson.
Decimal readDecimal(JsonValueRef object, std::string_view key);
/// Empty when missing; every element must be a string.
std::vector<std::string> readTextList(JsonValueRef object, std::string_view key);

/// A nested record read with read(JsonValueRef), absent when missing.
template <class Reader>
auto readOptionalObject(JsonValueRef object, std::string_view key, Reader read)
    -> std::optional<decltype(read(object))> {
    const std::optional<JsonValueRef> value = findField(object, key);
    if (!value) return std::nullopt;
    requireObject(*value, key);
    try {
        return read(*value);
    } catch (const JsonFormatError& e) {
        rethrowInside(key, e);
    }
}

/// A list of nested records, empty when missing.
template <class Reader>
auto readList(JsonValueRef object, std::string_view key, Reader read)
    -> std::vector<decltype(read(object))> {
    std::vector<decltype(read(object))> out;
    const std::optional<JsonValueRef> value = findField(object, key);
    if (!value) return out;
    if (!value->isArray()) {
        throw JsonFormatError(std::string(key),
                              std::string("expected a list, got ") + value->typeName());
    }
    out.reserve(value->size());
    std::size_t i = 0;
    value->forEachElement([&](JsonValueRef element) {
        try {
            requireObject(element, "");
            out.push_back(read(element));
        } catch (const JsonFormatError& e) {
            rethrowInside(std::string(key) + "[" + std::to_string(i) + "]", e);
        }
        ++i;
    });
    return out;
}

/// Boolean reading of loosely typed settings: null → absent; a boolean → itself; text (compared
/// in lower case, not trimmed) "true"/"1"/"yes"/"on" → true, "false"/"0"/"no"/"off" → false,
/// other text → absent; a number equal to 1 → true, equal to 0 → false; anything else → absent.
std::optional<bool> asBool(JsonValueRef value);

}  // namespace vitrel::support::format
