#include "support/format/JsonRead.h"

#include <cmath>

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
    if (value.isInteger()) throw JsonFormatError("integer out of range");
    const double v = std::trunc(value.real());
    // 2^63 is exactly representable; everything in [-2^63, 2^63) converts without overflow.
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) {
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
        if (raw.size() > 5) return std::nullopt;
        std::string text(raw);
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        if (text == "true" || text == "1" || text == "yes" || text == "on") return true;
        if (text == "false" || text == "0" || text == "no" || text == "off") return false;
        return std::nullopt;
    }
    if (value.isNumber()) {
        const double v = value.real();
        if (v == 1) return true;
        if (v == 0) return false;
    }
    return std::nullopt;
}

}  // namespace vitrel::support::format
