#include "support/format/JsonRead.h"

#include <cmath>

#include "support/format/DecimalConverter.h"
#include "support/format/ExactNumber.h"

namespace vitrel::support::format {

namespace {

[[noreturn]] void wrongType(std::string_view key, std::string_view expected, const Json& value) {
    throw JsonFormatError(std::string(key),
                          "expected " + std::string(expected) + ", got " + jsonTypeName(value));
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

const Json* findField(const Json& object, std::string_view key) {
    // Records have a handful of keys: a straight walk beats hashing.
    for (const auto& member : object.get_ref<const Json::object_t&>()) {
        if (member.first == key) return member.second.is_null() ? nullptr : &member.second;
    }
    return nullptr;
}

void requireObject(const Json& value, std::string_view what) {
    if (!value.is_object()) wrongType(what, "an object", value);
}

const char* jsonTypeName(const Json& value) {
    return ExactNumber::is(value) ? "number" : value.type_name();
}

bool isJsonNumber(const Json& value) { return value.is_number() || ExactNumber::is(value); }

void rethrowInside(std::string_view path, const JsonFormatError& inner) {
    std::string full(path);
    const std::string& innerPath = inner.path();
    if (!full.empty() && !innerPath.empty() && innerPath.front() != '[') full += '.';
    full += innerPath;
    throw JsonFormatError(full, inner.reason());
}

std::string textValue(const Json& value) {
    if (!value.is_string()) wrongType("", "text", value);
    return value.get_ref<const std::string&>();
}

std::int64_t integerValue(const Json& value) {
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(INT64_MAX)) {
            throw JsonFormatError("integer out of range");
        }
        return static_cast<std::int64_t>(v);
    }
    if (value.is_number_float() || ExactNumber::is(value)) {
        const double v = std::trunc(realValue(value));
        // 2^63 is exactly representable; everything in [-2^63, 2^63) converts without overflow.
        if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) {
            throw JsonFormatError("integer out of range");
        }
        return static_cast<std::int64_t>(v);
    }
    wrongType("", "a number", value);
}

double realValue(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (ExactNumber::is(value)) return ExactNumber::value(value);
    wrongType("", "a number", value);
}

std::optional<std::string> readOptionalText(const Json& object, std::string_view key) {
    const Json* value = findField(object, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) wrongType(key, "text", *value);
    return value->get_ref<const std::string&>();
}

std::string readText(const Json& object, std::string_view key) {
    const Json* value = findField(object, key);
    if (!value) return {};
    if (!value->is_string()) wrongType(key, "text", *value);
    return value->get_ref<const std::string&>();
}

std::int64_t readInteger(const Json& object, std::string_view key, std::int64_t fallback) {
    const Json* value = findField(object, key);
    if (!value) return fallback;
    return readWith(key, [&] { return integerValue(*value); });
}

double readReal(const Json& object, std::string_view key, double fallback) {
    const Json* value = findField(object, key);
    if (!value) return fallback;
    return readWith(key, [&] { return realValue(*value); });
}

std::optional<bool> readOptionalBool(const Json& object, std::string_view key) {
    const Json* value = findField(object, key);
    if (!value) return std::nullopt;
    if (!value->is_boolean()) wrongType(key, "a boolean", *value);
    return value->get<bool>();
}

bool readBool(const Json& object, std::string_view key, bool fallback) {
    return readOptionalBool(object, key).value_or(fallback);
}

Decimal readDecimal(const Json& object, std::string_view key) {
    const Json* value = findField(object, key);
    if (!value) return Decimal();
    return readWith(key, [&] { return DecimalConverter::fromJson(*value); });
}

std::vector<std::string> readTextList(const Json& object, std::string_view key) {
    std::vector<std::string> out;
    const Json* value = findField(object, key);
    if (!value) return out;
    if (!value->is_array()) wrongType(key, "a list", *value);
    out.reserve(value->size());
    std::size_t i = 0;
    for (const Json& element : *value) {
        if (!element.is_string()) {
            wrongType(std::string(key) + "[" + std::to_string(i) + "]", "text", element);
        }
        out.push_back(element.get_ref<const std::string&>());
        ++i;
    }
    return out;
}

std::optional<bool> asBool(const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_string()) {
        if (value.get_ref<const std::string&>().size() > 5) return std::nullopt;
        std::string text = value.get_ref<const std::string&>();
        for (char& c : text) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        if (text == "true" || text == "1" || text == "yes" || text == "on") return true;
        if (text == "false" || text == "0" || text == "no" || text == "off") return false;
        return std::nullopt;
    }
    if (isJsonNumber(value)) {
        const double v = realValue(value);
        if (v == 1) return true;
        if (v == 0) return false;
    }
    return std::nullopt;
}

}  // namespace vitrel::support::format
