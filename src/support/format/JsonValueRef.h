#pragma once
// A read-only reference to a JSON value held either by a Json tree or by a JsonTape, so the
// record readers are written once for both. Cheap to copy; valid while its document lives.

#include <cstdint>
#include <optional>
#include <string_view>

#include "support/format/Json.h"
#include "support/format/JsonTape.h"

namespace vitrel::support::format {

class JsonValueRef {
public:
    JsonValueRef(const Json& json) : m_json(&json) {}  // NOLINT(google-explicit-constructor)
    JsonValueRef(const JsonTape& tape, std::uint32_t index) : m_tape(&tape), m_index(index) {}

    bool isNull() const;
    bool isBoolean() const;
    bool isString() const;
    /// Any number, an ExactNumber included.
    bool isNumber() const;
    bool isObject() const;
    bool isArray() const;
    /// For messages: "null", "boolean", "number", "string", "array", "object".
    const char* typeName() const;

    /// Only where isBoolean() holds.
    bool boolean() const;
    /// Only where isString() holds.
    std::string_view string() const;

    /// Only where isNumber() holds. An integer within the signed 64-bit range.
    std::optional<std::int64_t> signedInteger() const;
    /// A non-negative integer within the unsigned 64-bit range.
    std::optional<std::uint64_t> unsignedInteger() const;
    /// True for integers written without fraction or exponent that fit 64 bits.
    bool isInteger() const;
    /// The number as a double.
    double real() const;
    /// The number as written, when the document kept it (tape numbers, ExactNumber values).
    std::optional<std::string_view> numberText() const;

    /// The member under key, absent when the key is missing or its value is null. A repeated
    /// key gives its last value.
    std::optional<JsonValueRef> field(std::string_view key) const;
    /// Number of elements of an array.
    std::size_t size() const;
    /// Calls f(JsonValueRef) for each element of an array, in order.
    template <class F>
    void forEachElement(F&& f) const {
        if (m_json) {
            for (const Json& element : *m_json) f(JsonValueRef(element));
            return;
        }
        const JsonTape::Node& array = m_tape->node(m_index);
        for (std::uint32_t i = m_index + 1; i < array.end; i = m_tape->node(i).end) {
            f(JsonValueRef(*m_tape, i));
        }
    }

    /// Calls f(std::string_view key, JsonValueRef value) for each member of an object, in
    /// document order. A tape repeats a key as often as the text did; a Json tree holds it once.
    template <class F>
    void forEachMember(F&& f) const {
        if (m_json) {
            for (const auto& member : m_json->get_ref<const Json::object_t&>()) {
                f(std::string_view(member.first), JsonValueRef(member.second));
            }
            return;
        }
        const JsonTape::Node& object = m_tape->node(m_index);
        for (std::uint32_t k = m_index + 1; k < object.end;) {
            const std::uint32_t value = k + 1;
            f(m_tape->text(m_tape->node(k)), JsonValueRef(*m_tape, value));
            k = m_tape->node(value).end;
        }
    }

private:
    const Json* m_json = nullptr;
    const JsonTape* m_tape = nullptr;
    std::uint32_t m_index = 0;
};

}  // namespace vitrel::support::format
