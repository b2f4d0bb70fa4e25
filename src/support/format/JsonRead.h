#pragma once
// The field readers of every JSON record (context and queue messages, brand configuration,
// backend bodies). Lenient about missing keys (a missing key and a null value both give the
// field's default or no value), strict about types: a value of the wrong type throws
// JsonFormatError whose path names where it sits ("orderItems[2].primary.price"); messages never
// quote a value (values may be secrets).
//
// The readers of JsonValueRef work over a Json tree or a JsonTape alike; the readers of const
// Json& serve records that keep parts of the document as Json (brand configuration, backend
// bodies). The "required" family names the record in its messages ("AuthData \"access_token\":
// is missing") and refuses a missing key.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/format/Decimal.h"
#include "support/format/Json.h"
#include "support/format/JsonValueRef.h"
#include "support/format/OutsideJson.h"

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

/// Throws JsonFormatError "<path>: expected <expected>".
[[noreturn]] void failExpected(std::string_view path, std::string_view expected);

// ---- Readers of a Json tree ----

/// The value under key, or nullptr when the key is missing or null.
const Json* findJson(const Json& object, std::string_view key);
/// Any value; none when missing or null.
std::optional<Json> readOptionalValue(const Json& object, std::string_view key);
/// A list whose every element is text; `path` names the list in an error.
std::vector<std::string> textListValue(const Json& value, std::string_view path);

/// Runs a reader of a nested part; an error inside gets `key` in front of its path.
template <class F>
auto readNested(std::string_view key, F&& read) -> decltype(read()) {
    try {
        return read();
    } catch (const JsonFormatError& e) {
        rethrowInside(key, e);
    } catch (const nlohmann::json::exception& e) {
        throw JsonFormatError(std::string(key), e.what());
    }
}

// ---- Record readers that name the record and refuse missing keys ----

/// Nesting allowed in values kept unchanged (a task's "payload", "attributes"); deeper values
/// are refused so that writing them out later cannot exhaust the stack.
inline constexpr std::size_t kMaxKeptDepth = kMaxOutsideJsonDepth;

/// `value` itself must be an object; gives it back.
const Json& recordObject(const Json& value, std::string_view record);
std::string requiredText(const Json& obj, const char* key, std::string_view record);
/// Any JSON number; a fraction is cut toward zero. Numbers outside 64-bit range are refused.
std::int64_t requiredInteger(const Json& obj, const char* key, std::string_view record);
const Json& requiredObject(const Json& obj, const char* key, std::string_view record);
/// A list, kept unchanged.
Json requiredList(const Json& obj, const char* key, std::string_view record);
/// Missing key and null both give no value.
std::optional<std::string> optionalText(const Json& obj, const char* key, std::string_view record);
std::optional<std::int64_t> optionalInteger(const Json& obj, const char* key,
                                            std::string_view record);
/// Missing key and null both give no value; any other value but an object is refused.
std::optional<Json> optionalObject(const Json& obj, const char* key, std::string_view record);
/// Missing key and null both give no value; anything else is kept unchanged.
std::optional<Json> optionalAny(const Json& obj, const char* key, std::string_view record);
/// The fallback for a missing key or null.
std::string textOr(const Json& obj, const char* key, std::string_view record, std::string fallback);
std::int64_t integerOr(const Json& obj, const char* key, std::string_view record,
                       std::int64_t fallback);
/// Throws when `value` nests deeper than kMaxKeptDepth. Iterative, so a hostile value cannot
/// overflow the stack while being measured.
void checkDepth(const Json& value, const char* key, std::string_view record);

}  // namespace vitrel::support::format
