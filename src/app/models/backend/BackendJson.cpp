/*
 * Reads typed fields out of backend JSON objects and reports a bad one as a JsonFormatError naming
 * the record and, where there is one, the key. Required readers throw on a missing key, while
 * optional ones treat missing and null alike but still throw on a wrong type. Lists, optional
 * objects and optional values of free form are returned as copies, after a limit on their nesting
 * has been checked.
 */
#include "app/models/backend/BackendJson.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace vitrel::app::models::backendjson {

using support::format::JsonFormatError;

namespace {

// Builds texts such as Order "id": is missing; a null key leaves out the quoted part.
[[noreturn]] void fail(std::string_view record, const char* key, std::string_view problem) {
    std::string text(record);
    if (key) text += std::string(" \"") + key + "\"";
    text += ": ";
    text += problem;
    throw JsonFormatError(text);
}

// The pointer leads into obj and is valid only while obj lives and is not changed.
const Json* find(const Json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

std::int64_t toInteger(const Json& v, const char* key, std::string_view record) {
    // The library counts unsigned numbers as integers too, so they are excluded here and get their
    // own range check below.
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            fail(record, key, "integer out of range");
        return std::int64_t(u);
    }
    if (v.is_number_float()) {
        // Fractions are cut towards zero: 2.9 gives 2 and -2.9 gives -2.
        const double d = std::trunc(v.get<double>());
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        constexpr double limit = 9223372036854775808.0;
        // Must come before the cast, which is undefined for a value that does not fit. The lower
        // limit, -2^63, fits and is let through.
        if (!std::isfinite(d) || d >= limit || d < -limit) fail(record, key, "integer out of range");
        return std::int64_t(d);
    }
    fail(record, key, "must be a number");
}

}  // namespace

const Json& object(const Json& value, std::string_view record) {
    if (!value.is_object()) fail(record, nullptr, "must be a JSON object");
    return value;
}

std::string requiredText(const Json& obj, const char* key, std::string_view record) {
    const Json* v = find(obj, key);
    if (!v) fail(record, key, "is missing");
    if (!v->is_string()) fail(record, key, "must be text");
    return v->get<std::string>();
}

std::int64_t requiredInteger(const Json& obj, const char* key, std::string_view record) {
    const Json* v = find(obj, key);
    if (!v) fail(record, key, "is missing");
    return toInteger(*v, key, record);
}

// Returns a reference into obj rather than a copy, so obj must outlive its use. No depth check is
// made here.
const Json& requiredObject(const Json& obj, const char* key, std::string_view record) {
    const Json* v = find(obj, key);
    if (!v) fail(record, key, "is missing");
    if (!v->is_object()) fail(record, key, "must be an object");
    return *v;
}

Json requiredList(const Json& obj, const char* key, std::string_view record) {
    const Json* v = find(obj, key);
    if (!v) fail(record, key, "is missing");
    if (!v->is_array()) fail(record, key, "must be a list");
    // Checked before the copy below is made, so a list nested too deeply is not copied.
    checkDepth(*v, key, record);
    return *v;
}

std::optional<std::string> optionalText(const Json& obj, const char* key, std::string_view record) {
    const Json* v = find(obj, key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) fail(record, key, "must be text");
    return v->get<std::string>();
}

std::optional<std::int64_t> optionalInteger(const Json& obj, const char* key,
                                            std::string_view record) {
    const Json* v = find(obj, key);
    if (!v || v->is_null()) return std::nullopt;
    return toInteger(*v, key, record);
}

std::optional<Json> optionalAny(const Json& obj, const char* key, std::string_view record) {
    const Json* v = find(obj, key);
    if (!v || v->is_null()) return std::nullopt;
    checkDepth(*v, key, record);
    return *v;
}

std::optional<Json> optionalObject(const Json& obj, const char* key, std::string_view record) {
    const Json* v = find(obj, key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_object()) fail(record, key, "must be an object");
    checkDepth(*v, key, record);
    return *v;
}

// The fallback stands in for a missing or null value only; a value of another type throws.
std::string textOr(const Json& obj, const char* key, std::string_view record, std::string fallback) {
    auto v = optionalText(obj, key, record);
    return v ? std::move(*v) : std::move(fallback);
}

std::int64_t integerOr(const Json& obj, const char* key, std::string_view record,
                       std::int64_t fallback) {
    return optionalInteger(obj, key, record).value_or(fallback);
}

// Walks the tree with its own list of pending nodes instead of recursion, so deep input cannot
// exhaust the call stack.
void checkDepth(const Json& value, const char* key, std::string_view record) {
    std::vector<std::pair<const Json*, int>> pending{{&value, 1}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured()) continue;
        // The value itself has depth 1, so in [[5]] the inner list has depth 2. Numbers and texts
        // were skipped above and add no level.
        if (depth > kMaxKeptDepth) fail(record, key, "nested too deeply");
        for (const auto& child : *node) pending.emplace_back(&child, depth + 1);
    }
}

std::string jsonText(const Json& value) {
    // Writes compact text with non-ASCII characters left as they are. Invalid UTF-8 is replaced by
    // U+FFFD instead of making dump throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace vitrel::app::models::backendjson
