/*
 * Reads a queue message by looking at "method" first and letting it choose how "data" is read: as
 * one of two known records, or as a plain JSON copy. Text input is parsed onto a tape and then
 * takes the same path as a JSON value. The chosen form is held in a variant, which toJson visits
 * to write the data back.
 */
#include "app/models/queue/RabbitMessage.h"

#include "support/format/ExactNumber.h"
#include "support/format/JsonLexer.h"
#include "support/format/JsonRead.h"
#include "support/format/JsonTape.h"
#include "support/format/OutsideJson.h"

#include <limits>
#include <type_traits>

namespace vitrel::app::models {

using namespace support::format;

namespace {

// A copy of a value of either document kind as a Json tree, for data kept unread.
Json copyOf(JsonValueRef value, int depth) {
    // The "data" object itself is level 1, so a value at level 257 is refused, plain ones
    // included. This bounds the recursion.
    if (depth > RabbitMessage::kMaxKeptDepth) throw JsonFormatError("data", "nested too deeply");
    if (value.isNull()) return nullptr;
    if (value.isBoolean()) return value.boolean();
    if (value.isString()) return std::string(value.string());
    if (value.isNumber()) {
        // A number that still has its text is converted from that text, to keep the digits as
        // written.
        if (const auto text = value.numberText()) {
            // Beyond a double: the text is kept beside an infinite value; nobody reads it.
            if (jsonRealTooLarge(*text)) {
                return ExactNumber::make(text->front() == '-'
                                             ? -std::numeric_limits<double>::infinity()
                                             : std::numeric_limits<double>::infinity(),
                                         *text);
            }
            return parseOutsideJson(*text);  // one number the lexer accepted
        }
        // Integers are tried before the real value, so that large ones do not lose digits in a
        // double.
        if (const auto v = value.signedInteger()) return *v;
        if (const auto v = value.unsignedInteger()) return *v;
        return value.real();
    }
    if (value.isArray()) {
        Json out = Json::array();
        value.forEachElement(
            [&](JsonValueRef element) { out.push_back(copyOf(element, depth + 1)); });
        return out;
    }
    Json out = Json::object();
    value.forEachMember([&](std::string_view key, JsonValueRef member) {
        // Assignment by key means that a later member of the same name replaces the earlier one.
        out[std::string(key)] = copyOf(member, depth + 1);
    });
    return out;
}

// Runs a record's reader and passes its errors on with "data" added, because the reader knows only
// the keys inside its own object. The return type is the one the reader gives.
template <class Reader>
auto readData(JsonValueRef data, Reader read) {
    try {
        return read(data);
    } catch (const JsonFormatError& e) {
        rethrowInside("data", e);
    }
}

}  // namespace

RabbitMessage::RabbitMessage(std::string method, Data data)
    : m_method(std::move(method)), m_data(std::move(data)) {}

RabbitMessage RabbitMessage::fromValue(JsonValueRef json) {
    requireObject(json, "");
    auto method = readOptionalText(json, "method");
    if (!method) throw JsonFormatError("method", "missing");
    const auto data = findField(json, "data");
    if (!data) throw JsonFormatError("data", "missing");
    requireObject(*data, "data");
    if (*method == kMethodUpdateConfig) {
        return RabbitMessage(std::move(*method), readData(*data, &UpdateConfigData::fromValue));
    }
    if (*method == kMethodCreateTask) {
        return RabbitMessage(std::move(*method), readData(*data, &CreateTaskData::fromValue));
    }
    // An unknown method is not an error; its data only has to be an object within the depth limit.
    return RabbitMessage(std::move(*method), copyOf(*data, 1));
}

RabbitMessage RabbitMessage::fromJsonText(std::string_view text) {
    // The tape ends with this call, so the returned message must not refer to it.
    JsonTape tape;
    parseOutsideJson(text, tape);
    return fromValue(tape.root());
}

Json RabbitMessage::toJson() const {
    Json json = Json::object();
    json["method"] = m_method;
    json["data"] = std::visit(
        [](const auto& data) -> Json {
            // The choice is made at compile time for each alternative, as a kept Json has no
            // toJson() to call.
            if constexpr (std::is_same_v<std::decay_t<decltype(data)>, Json>) {
                return data;
            } else {
                return data.toJson();
            }
        },
        m_data);
    return json;
}

}  // namespace vitrel::app::models
