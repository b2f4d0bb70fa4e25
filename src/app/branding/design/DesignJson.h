#pragma once
// Reading helpers shared by the records of this folder: lenient about missing keys and null,
// strict about types. Every failure is a JsonFormatError naming the key.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/format/Json.h"

namespace vitrel::app::branding::designjson {

using support::format::Json;
using support::format::JsonFormatError;

/// The value under a key, or nullptr when the key is missing or null.
inline const Json* find(const Json& object, std::string_view key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

[[noreturn]] inline void fail(std::string_view key, std::string_view expected) {
    throw JsonFormatError("\"" + std::string(key) + "\": expected " + std::string(expected));
}

inline void requireObject(const Json& json, std::string_view what) {
    if (!json.is_object()) fail(what, "an object");
}

/// A text field; the empty text when missing or null.
inline std::string textOrEmpty(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    if (!v) return {};
    if (!v->is_string()) fail(key, "a text");
    return v->get<std::string>();
}

/// A text field; none when missing or null.
inline std::optional<std::string> optionalText(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) fail(key, "a text");
    return v->get<std::string>();
}

/// Any value; none when missing or null.
inline std::optional<Json> optionalValue(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    if (!v) return std::nullopt;
    return *v;
}

/// A list of texts; empty when missing or null.
inline std::vector<std::string> textList(const Json& value, std::string_view key) {
    if (!value.is_array()) fail(key, "a list of texts");
    std::vector<std::string> out;
    out.reserve(value.size());
    for (const auto& item : value) {
        if (!item.is_string()) fail(key, "a list of texts");
        out.push_back(item.get<std::string>());
    }
    return out;
}

/// Runs a reader and prefixes the key to the message of a failure inside it.
template <class F>
auto nested(std::string_view key, F&& read) -> decltype(read()) {
    try {
        return read();
    } catch (const JsonFormatError& e) {
        throw JsonFormatError(std::string(key) + "." + e.what());
    } catch (const nlohmann::json::exception& e) {
        throw JsonFormatError(std::string(key) + ": " + e.what());
    }
}

}  // namespace vitrel::app::branding::designjson
