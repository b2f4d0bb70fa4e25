#pragma once
// Reading helpers shared by the backend bodies. Every reader is strict about types and
// all-or-nothing: the first field that is missing (when required) or of the wrong type throws
// JsonFormatError naming the record and the key, never the value (values may be secrets).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/format/Json.h"

namespace vitrel::app::models::backendjson {

using support::format::Json;

/// Nesting allowed in values kept unchanged ("attributes", "tasks", a task's "payload" and
/// "result"); deeper values are refused so that writing them out later cannot exhaust the stack.
inline constexpr int kMaxKeptDepth = 256;

/// `value` itself must be an object; gives it back.
const Json& object(const Json& value, std::string_view record);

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

/// Text of missing keys for the lenient readers of the request bodies.
std::string textOr(const Json& obj, const char* key, std::string_view record, std::string fallback);
std::int64_t integerOr(const Json& obj, const char* key, std::string_view record,
                       std::int64_t fallback);

/// Throws when `value` nests deeper than kMaxKeptDepth. Iterative, so a hostile value cannot
/// overflow the stack while being measured.
void checkDepth(const Json& value, const char* key, std::string_view record);

/// JSON text that never throws: invalid UTF-8 is replaced (for log lines and the store).
std::string jsonText(const Json& value);

}  // namespace vitrel::app::models::backendjson
