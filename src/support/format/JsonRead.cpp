/*
 * Turns members and values of a JSON document into C++ values, throwing JsonFormatError when a
 * type or range does not fit. Readers over JsonValueRef look a member up with findField, convert
 * it, and report failures by path; the path grows from the inside out as rethrowInside adds one
 * key per level. Readers over const Json& for whole records go through member() and report through
 * failRecord, which puts the record and key into the message text instead. Both routes share
 * integerValue for the conversion of integers. Values handed back as Json copies by the record
 * readers pass checkDepth first.
 */
#include "support/format/JsonRead.h"

#include <cmath>
#include <utility>

#include "support/format/DecimalConverter.h"

namespace vitrel::support::format {

namespace {

[[noreturn]] void wrongType(std::string_view path, std::string_view expected, JsonValueRef value) {
    throw JsonFormatError(std::string(path),
                          "expected " + std::string(expected) + ", got " + value.typeName());
}

/// Runs a value conversion, putting the key in front of the path of its error.
template <class Convert>
auto readWith(std::string_view key, Convert convert) {
    try {
        return convert();
    } catch (const JsonFormatError& e) {
        // The conversions in this file report a wrong type with an empty path, since they do not
        // know the key; it is added here. Exceptions of other types pass through unchanged.
        rethrowInside(key, e);
    }
}

}  // namespace

std::optional<JsonValueRef> findField(JsonValueRef object, std::string_view key) {
    return object.field(key);
}

void requireObject(JsonValueRef value, std::string_view path) {
    if (!value.isObject()) wrongType(path, "an object", value);
}

void rethrowInside(std::string_view path, const JsonFormatError& inner) {
    std::string full(path);
    const std::string& innerPath = inner.path();
    // The dot goes only between two names. "order" with "price" gives "order.price", "items" with
    // "[2].price" gives "items[2].price", and an empty inner path leaves just "items" with no
    // trailing dot.
    if (!full.empty() && !innerPath.empty() && innerPath.front() != '[') full += '.';
    full += innerPath;
    throw JsonFormatError(full, inner.reason());
}

bool isJsonNumber(JsonValueRef value) {
    return value.isNumber();
}

std::string textValue(JsonValueRef value) {
    if (!value.isString()) wrongType("", "text", value);
    return std::string(value.string());
}

std::int64_t integerValue(JsonValueRef value) {
    if (!value.isNumber()) wrongType("", "a number", value);
    if (const auto v = value.signedInteger()) return *v;
    // An integer that signedInteger() could not deliver stops here, so it never takes the route
    // through double, which rounds large integers.
    if (value.isInteger()) throw JsonFormatError("integer out of range");
    // Fractions are cut before the range test: 2.9 becomes 2 and -2.9 becomes -2.
    const double v = std::trunc(value.real());
    // 2^63 is exactly representable; everything in [-2^63, 2^63) converts without overflow.
    if (std::isnan(v) || v < -9223372036854775808.0 || v >= 9223372036854775808.0) {
        throw JsonFormatError("integer out of range");
    }
    return static_cast<std::int64_t>(v);
}

double realValue(JsonValueRef value) {
    if (!value.isNumber()) wrongType("", "a number", value);
    return value.real();
}

std::optional<std::string> readOptionalText(JsonValueRef object, std::string_view key) {
    const auto value = findField(object, key);
    if (!value) return std::nullopt;
    if (!value->isString()) wrongType(key, "text", *value);
    return std::string(value->string());
}

std::string readText(JsonValueRef object, std::string_view key) {
    const auto value = findField(object, key);
    if (!value) return {};
    if (!value->isString()) wrongType(key, "text", *value);
    return std::string(value->string());
}

std::int64_t readInteger(JsonValueRef object, std::string_view key, std::int64_t fallback) {
    const auto value = findField(object, key);
    if (!value) return fallback;
    return readWith(key, [&] { return integerValue(*value); });
}

double readReal(JsonValueRef object, std::string_view key, double fallback) {
    const auto value = findField(object, key);
    if (!value) return fallback;
    return readWith(key, [&] { return realValue(*value); });
}

std::optional<bool> readOptionalBool(JsonValueRef object, std::string_view key) {
    const auto value = findField(object, key);
    if (!value) return std::nullopt;
    if (!value->isBoolean()) wrongType(key, "a boolean", *value);
    return value->boolean();
}

bool readBool(JsonValueRef object, std::string_view key, bool fallback) {
    // Only an absent value takes the fallback; a written false wins over a fallback of true.
    return readOptionalBool(object, key).value_or(fallback);
}

Decimal readDecimal(JsonValueRef object, std::string_view key) {
    const auto value = findField(object, key);
    if (!value) return Decimal();
    return readWith(key, [&] { return DecimalConverter::fromJson(*value); });
}

std::vector<std::string> readTextList(JsonValueRef object, std::string_view key) {
    std::vector<std::string> out;
    const auto value = findField(object, key);
    if (!value) return out;
    if (!value->isArray()) wrongType(key, "a list", *value);
    out.reserve(value->size());
    // Position of the current element, used only for the error path: a number as third element of
    // "tags" is reported at "tags[2]".
    std::size_t i = 0;
    value->forEachElement([&](JsonValueRef element) {
        if (!element.isString()) {
            wrongType(std::string(key) + "[" + std::to_string(i) + "]", "text", element);
        }
        out.emplace_back(element.string());
        ++i;
    });
    return out;
}

std::optional<bool> asBool(JsonValueRef value) {
    if (value.isNull()) return std::nullopt;
    if (value.isBoolean()) return value.boolean();
    if (value.isString()) {
        const std::string_view raw = value.string();
        // The longest accepted word, "false", has 5 characters, so longer text is turned away
        // before it is copied.
        if (raw.size() > 5) return std::nullopt;
        std::string text(raw);
        for (char& c : text) {
            // Only ASCII letters are lowered, so the result does not depend on the locale.
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        if (text == "true" || text == "1" || text == "yes" || text == "on") return true;
        if (text == "false" || text == "0" || text == "no" || text == "off") return false;
        return std::nullopt;
    }
    if (value.isNumber()) {
        // Numbers such as 2 or 0.5 match neither test and fall through to no value.
        const double v = value.real();
        if (v == 1) return true;
        if (v == 0) return false;
    }
    return std::nullopt;
}

void failExpected(std::string_view path, std::string_view expected) {
    throw JsonFormatError(std::string(path), "expected " + std::string(expected));
}

// The pointer leads into object and is valid only while that tree lives and the member stays in
// place. A value that is not an object counts as having no members.
const Json* findJson(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

std::optional<Json> readOptionalValue(const Json& object, std::string_view key) {
    const Json* v = findJson(object, key);
    if (!v) return std::nullopt;
    return *v;
}

std::vector<std::string> textListValue(const Json& value, std::string_view path) {
    if (!value.is_array()) failExpected(path, "a list of texts");
    std::vector<std::string> out;
    out.reserve(value.size());
    for (const auto& item : value) {
        // The error names the list as a whole, without the element's position, unlike
        // readTextList.
        if (!item.is_string()) failExpected(path, "a list of texts");
        out.push_back(item.get<std::string>());
    }
    return out;
}

namespace {

// A null key leaves out the quoted part, for errors about the record itself: "AuthData: must be a
// JSON object".
[[noreturn]] void failRecord(std::string_view record, const char* key, std::string_view problem) {
    std::string text(record);
    if (key) text += std::string(" \"") + key + "\"";
    text += ": ";
    text += problem;
    throw JsonFormatError(text);
}

// Unlike findJson, this hands back a null member as found. The required readers therefore refuse
// null as a wrong type rather than as missing, and the optional ones test for null themselves.
const Json* member(const Json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

std::int64_t recordInteger(const Json& v, const char* key, std::string_view record) {
    if (!v.is_number()) failRecord(record, key, "must be a number");
    try {
        return integerValue(v);
    } catch (const JsonFormatError&) {
        // The type was checked above, so what remains is a range failure; it is thrown again with
        // the record and key in its text.
        failRecord(record, key, "integer out of range");
    }
}

}  // namespace

const Json& recordObject(const Json& value, std::string_view record) {
    if (!value.is_object()) failRecord(record, nullptr, "must be a JSON object");
    return value;
}

std::string requiredText(const Json& obj, const char* key, std::string_view record) {
    const Json* v = member(obj, key);
    if (!v) failRecord(record, key, "is missing");
    if (!v->is_string()) failRecord(record, key, "must be text");
    return v->get<std::string>();
}

std::int64_t requiredInteger(const Json& obj, const char* key, std::string_view record) {
    const Json* v = member(obj, key);
    if (!v) failRecord(record, key, "is missing");
    return recordInteger(*v, key, record);
}

// Returns a reference into obj, not a copy, so obj must outlive its use.
const Json& requiredObject(const Json& obj, const char* key, std::string_view record) {
    const Json* v = member(obj, key);
    if (!v) failRecord(record, key, "is missing");
    if (!v->is_object()) failRecord(record, key, "must be an object");
    return *v;
}

Json requiredList(const Json& obj, const char* key, std::string_view record) {
    const Json* v = member(obj, key);
    if (!v) failRecord(record, key, "is missing");
    if (!v->is_array()) failRecord(record, key, "must be a list");
    // Must come before the return: copying a Json recurses through its levels, so the depth is
    // limited first.
    checkDepth(*v, key, record);
    return *v;
}

std::optional<std::string> optionalText(const Json& obj, const char* key, std::string_view record) {
    const Json* v = member(obj, key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) failRecord(record, key, "must be text");
    return v->get<std::string>();
}

std::optional<std::int64_t> optionalInteger(const Json& obj, const char* key,
                                            std::string_view record) {
    const Json* v = member(obj, key);
    if (!v || v->is_null()) return std::nullopt;
    return recordInteger(*v, key, record);
}

std::optional<Json> optionalAny(const Json& obj, const char* key, std::string_view record) {
    const Json* v = member(obj, key);
    if (!v || v->is_null()) return std::nullopt;
    checkDepth(*v, key, record);
    return *v;
}

std::optional<Json> optionalObject(const Json& obj, const char* key, std::string_view record) {
    const Json* v = member(obj, key);
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_object()) failRecord(record, key, "must be an object");
    checkDepth(*v, key, record);
    return *v;
}

// The fallback covers absence only; a value of the wrong type still throws.
std::string textOr(const Json& obj, const char* key, std::string_view record,
                   std::string fallback) {
    auto v = optionalText(obj, key, record);
    return v ? std::move(*v) : std::move(fallback);
}

std::int64_t integerOr(const Json& obj, const char* key, std::string_view record,
                       std::int64_t fallback) {
    return optionalInteger(obj, key, record).value_or(fallback);
}

void checkDepth(const Json& value, const char* key, std::string_view record) {
    // The open nodes wait on the heap, each with its level; value itself is level 1.
    std::vector<std::pair<const Json*, std::size_t>> pending{{&value, 1}};
    while (!pending.empty()) {
        // Copies the pair, because pop_back destroys the stored one.
        auto [node, depth] = pending.back();
        pending.pop_back();
        // Scalars are dropped before the depth test, so only objects and arrays count as levels:
        // [[1]] has depth 2, although the 1 is queued with 3. An empty array counts as a level
        // too.
        if (!node->is_structured()) continue;
        if (depth > kMaxKeptDepth) failRecord(record, key, "nested too deeply");
        for (const auto& child : *node) pending.emplace_back(&child, depth + 1);
    }
}

}  // namespace vitrel::support::format
