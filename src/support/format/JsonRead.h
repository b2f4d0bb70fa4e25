#pragma once
// Field readers shared by the JSON records. Lenient about missing keys (a missing key and a null
// value both give the field's default), strict about types: a value of the wrong type throws
// JsonFormatError whose message names the path to the value ("orderItems[2].primary.price: …").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/format/Decimal.h"
#include "support/format/Json.h"

namespace vitrel::support::format {

/// The value under key, or nullptr when the key is missing or its value is null.
const Json* findField(const Json& object, std::string_view key);
/// Throws unless value is an object: "<what>: expected an object, got <type>".
void requireObject(const Json& value, std::string_view what);
/// Type name for messages; an ExactNumber counts as a number.
const char* jsonTypeName(const Json& value);
/// A JSON number of any kind, ExactNumber included.
bool isJsonNumber(const Json& value);

/// Rethrows inner with path put in front of its own path.
[[noreturn]] void rethrowInside(std::string_view path, const JsonFormatError& inner);

/// Value conversions (no key); each throws JsonFormatError on the wrong type.
std::string textValue(const Json& value);
/// A number truncated toward zero; reals out of the 64-bit range throw.
std::int64_t integerValue(const Json& value);
double realValue(const Json& value);

std::optional<std::string> readOptionalText(const Json& object, std::string_view key);
/// Empty text when missing.
std::string readText(const Json& object, std::string_view key);
std::int64_t readInteger(const Json& object, std::string_view key, std::int64_t fallback);
double readReal(const Json& object, std::string_view key, double fallback);
std::optional<bool> readOptionalBool(const Json& object, std::string_view key);
bool readBool(const Json& object, std::string_view key, bool fallback);
/// 0 when missing; see DecimalConverter::fromJson.
Decimal readDecimal(const Json& object, std::string_view key);
/// Empty when missing; every element must be a string.
std::vector<std::string> readTextList(const Json& object, std::string_view key);

/// A nested record read with read(json), absent when missing.
template <class Reader>
auto readOptionalObject(const Json& object, std::string_view key, Reader read)
    -> std::optional<decltype(read(object))> {
    const Json* value = findField(object, key);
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
auto readList(const Json& object, std::string_view key, Reader read)
    -> std::vector<decltype(read(object))> {
    std::vector<decltype(read(object))> out;
    const Json* value = findField(object, key);
    if (!value) return out;
    if (!value->is_array()) {
        throw JsonFormatError(std::string(key) + ": expected a list, got " + jsonTypeName(*value));
    }
    out.reserve(value->size());
    std::size_t i = 0;
    for (const Json& element : *value) {
        try {
            requireObject(element, "");
            out.push_back(read(element));
        } catch (const JsonFormatError& e) {
            rethrowInside(std::string(key) + "[" + std::to_string(i) + "]", e);
        }
        ++i;
    }
    return out;
}

/// Boolean reading of loosely typed settings: null → absent; a boolean → itself; text (compared
/// in lower case, not trimmed) "true"/"1"/"yes"/"on" → true, "false"/"0"/"no"/"off" → false,
/// other text → absent; a number equal to 1 → true, equal to 0 → false; anything else → absent.
std::optional<bool> asBool(const Json& value);

}  // namespace vitrel::support::format
