/*
 * Answers each query from one of two sources: the Json tree when m_json is set, otherwise the tape
 * node at m_index. Tape numbers are stored as text and converted on every call, while containers
 * are walked by jumping from a node to the end of its subtree. The type tests come first: the
 * value getters on the tape side do not check the node's type themselves.
 */
#include "support/format/JsonValueRef.h"

#include <charconv>
#include <cmath>

#include "support/format/ExactNumber.h"
#include "support/format/JsonLexer.h"

namespace vitrel::support::format {

using Type = JsonTape::Type;

bool JsonValueRef::isNull() const {
    return m_json ? m_json->is_null() : m_tape->node(m_index).type == Type::Null;
}

bool JsonValueRef::isBoolean() const {
    if (m_json) return m_json->is_boolean();
    const Type t = m_tape->node(m_index).type;
    return t == Type::True || t == Type::False;
}

bool JsonValueRef::isString() const {
    return m_json ? m_json->is_string() : m_tape->node(m_index).type == Type::String;
}

bool JsonValueRef::isNumber() const {
    // An ExactNumber is not a number to the Json library, so it needs its own test.
    if (m_json) return m_json->is_number() || ExactNumber::is(*m_json);
    const Type t = m_tape->node(m_index).type;
    return t == Type::Integer || t == Type::Unsigned || t == Type::Real;
}

bool JsonValueRef::isObject() const {
    return m_json ? m_json->is_object() : m_tape->node(m_index).type == Type::Object;
}

bool JsonValueRef::isArray() const {
    return m_json ? m_json->is_array() : m_tape->node(m_index).type == Type::Array;
}

const char* JsonValueRef::typeName() const {
    // Asked first so that an ExactNumber is reported as a number and not as the Json type that
    // carries it.
    if (isNumber()) return "number";
    if (m_json) return m_json->type_name();
    switch (m_tape->node(m_index).type) {
        case Type::Null:
            return "null";
        case Type::True:
        case Type::False:
            return "boolean";
        case Type::String:
            return "string";
        case Type::Array:
            return "array";
        case Type::Object:
            return "object";
        default:
            return "number";
    }
}

bool JsonValueRef::boolean() const {
    // On a tape, whatever is not True reads as false, without an error.
    return m_json ? m_json->get<bool>() : m_tape->node(m_index).type == Type::True;
}

std::string_view JsonValueRef::string() const {
    // The view points into the tree's string, the source text or the tape's decoded buffer, so it
    // must not outlive them or a new parse of the tape.
    return m_json ? std::string_view(m_json->get_ref<const std::string&>())
                  : m_tape->text(m_tape->node(m_index));
}

std::optional<std::int64_t> JsonValueRef::signedInteger() const {
    if (m_json) {
        // The unsigned case goes first because is_number_integer() holds for unsigned values too,
        // and converting 9223372036854775808 directly would wrap to a negative number.
        if (m_json->is_number_unsigned()) {
            const auto v = m_json->get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
            return static_cast<std::int64_t>(v);
        }
        if (m_json->is_number_integer()) return m_json->get<std::int64_t>();
        return std::nullopt;
    }
    const JsonTape::Node& node = m_tape->node(m_index);
    if (node.type != Type::Integer && node.type != Type::Unsigned) return std::nullopt;
    // The lexer let through only integers that fit 64 bits; a large unsigned one fails here.
    const std::string_view text = m_tape->text(node);
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // 18446744073709551615 is a valid Unsigned node but out of range here, so the result is
    // absent.
    if (result.ec != std::errc()) return std::nullopt;
    return value;
}

std::optional<std::uint64_t> JsonValueRef::unsignedInteger() const {
    if (m_json) {
        if (m_json->is_number_unsigned()) return m_json->get<std::uint64_t>();
        // A tree may hold a non-negative integer in signed form, for instance one built from an
        // int.
        if (m_json->is_number_integer() && m_json->get<std::int64_t>() >= 0) {
            return static_cast<std::uint64_t>(m_json->get<std::int64_t>());
        }
        return std::nullopt;
    }
    const JsonTape::Node& node = m_tape->node(m_index);
    // "-0" is the only signed integer that is not negative.
    if (node.type == Type::Integer)
        return m_tape->text(node) == "-0" ? std::optional<std::uint64_t>(0) : std::nullopt;
    if (node.type != Type::Unsigned) return std::nullopt;
    const std::string_view text = m_tape->text(node);
    std::uint64_t value = 0;
    // The result is not checked: this relies on the lexer having let through only integers that
    // fit 64 bits.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

bool JsonValueRef::isInteger() const {
    if (m_json) return m_json->is_number_integer();
    const Type t = m_tape->node(m_index).type;
    return t == Type::Integer || t == Type::Unsigned;
}

double JsonValueRef::real() const {
    if (m_json)
        return ExactNumber::is(*m_json) ? ExactNumber::value(*m_json) : m_json->get<double>();
    const JsonTape::Node& node = m_tape->node(m_index);
    if (node.type == Type::Integer) return static_cast<double>(*signedInteger());
    // Not through signedInteger(), which is empty above INT64_MAX and must not be dereferenced
    // then.
    if (node.type == Type::Unsigned) return static_cast<double>(*unsignedInteger());
    const std::string_view text = m_tape->text(node);
    // The tape accepted this number when parsing, so the range error is raised here, at the first
    // read as a double.
    if (jsonRealTooLarge(text)) throw JsonFormatError("number too large");
    return jsonRealValue(text);
}

std::optional<std::string_view> JsonValueRef::numberText() const {
    if (m_json) {
        // Ordinary tree numbers have lost their spelling; only an ExactNumber still has it.
        if (ExactNumber::is(*m_json)) return ExactNumber::text(*m_json);
        return std::nullopt;
    }
    return m_tape->text(m_tape->node(m_index));
}

std::optional<JsonValueRef> JsonValueRef::field(std::string_view key) const {
    if (m_json) {
        // Records have a handful of keys: a straight walk beats hashing.
        for (const auto& member : m_json->get_ref<const Json::object_t&>()) {
            if (member.first == key) {
                if (member.second.is_null()) return std::nullopt;
                return JsonValueRef(member.second);
            }
        }
        return std::nullopt;
    }
    const JsonTape::Node& object = m_tape->node(m_index);
    std::optional<std::uint32_t> found;
    // In {"a":[1,2],"b":3} the keys are nodes 1 and 5: from key 1 the value is node 2, whose end
    // is 5, so the array's elements are skipped and never compared as keys.
    for (std::uint32_t k = m_index + 1; k < object.end;) {
        const std::uint32_t value = k + 1;
        if (m_tape->text(m_tape->node(k)) == key) found = value;  // the last one wins
        k = m_tape->node(value).end;
    }
    // Tested after the walk, so in {"a":1,"a":null} the last value hides the earlier one and the
    // field is absent.
    if (!found || m_tape->node(*found).type == Type::Null) return std::nullopt;
    return JsonValueRef(*m_tape, *found);
}

std::size_t JsonValueRef::size() const {
    return m_json ? m_json->size() : m_tape->node(m_index).size;
}

}  // namespace vitrel::support::format
