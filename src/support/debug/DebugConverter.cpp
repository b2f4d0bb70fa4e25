/*
 * Unfolds JSON values into debug tree nodes by recursion and supplies the title, number and node
 * helpers that the header's templates also use. Arrays and objects become list nodes built after
 * their children; other values become simple nodes. The depth is handed over from the templates,
 * so JSON met inside a C++ container continues the same count.
 */
#include "support/debug/DebugConverter.h"

#include <cmath>
#include <utility>

#include "support/debug/DebugValueList.h"
#include "support/debug/DebugValueSimple.h"

namespace vitrel::support::debug {

std::string DebugConverter::listTitle(const std::string& name, std::size_t count) {
    return name + "  [ " + std::to_string(count) + " ]";
}

std::string DebugConverter::mapTitle(const std::string& name, std::size_t count) {
    return name + "  { " + std::to_string(count) + " }";
}

std::string DebugConverter::numberText(double value) {
    // The JSON writer prints null for NaN and the infinities, so they must be caught first.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // The JSON writer prints the shortest text that reads back exactly, "2.0" for whole reals.
    return format::Json(value).dump();
}

DebugValuePtr DebugConverter::simple(std::string name, std::string text) {
    return std::make_shared<const DebugValueSimple>(std::move(name), std::move(text));
}

DebugValuePtr DebugConverter::list(std::string title, std::vector<DebugValuePtr> children) {
    return std::make_shared<const DebugValueList>(std::move(title), std::move(children));
}

DebugValuePtr DebugConverter::fromJsonAt(const std::string& name, const format::Json& value,
                                         int depth) {
    using Type = format::Json::value_t;
    switch (value.type()) {
        case Type::array: {
            // The root has depth 0, so containers at depths 0 to 127 unfold; at 128 even an empty
            // one becomes the text.
            if (depth >= maxDepth) return simple(name, deepText);
            std::vector<DebugValuePtr> children;
            children.reserve(value.size());
            std::size_t index = 0;
            // Numbering starts at 1 and names accumulate: "a" holding [5, [6]] gives a_1, a_2 and,
            // inside that, a_2_1.
            for (const auto& element : value)
                children.push_back(
                    fromJsonAt(name + "_" + std::to_string(++index), element, depth + 1));
            // Read the size before the move; as arguments of one call, their order would be
            // unspecified.
            std::string title = listTitle(name, children.size());
            return list(std::move(title), std::move(children));
        }
        case Type::object: {
            if (depth >= maxDepth) return simple(name, deepText);
            std::vector<DebugValuePtr> children;
            children.reserve(value.size());
            for (const auto& [key, entry] : value.items())
                children.push_back(fromJsonAt(key, entry, depth + 1));
            std::string title = mapTitle(name, children.size());
            return list(std::move(title), std::move(children));
        }
        case Type::null:
        case Type::discarded:
            return simple(name, "null");
        case Type::string:
            // Taken directly, since dumping would add quotes and escapes.
            return simple(name, value.get_ref<const std::string&>());
        case Type::boolean:
            return simple(name, value.get<bool>() ? "true" : "false");
        case Type::number_float:
            return simple(name, numberText(value.get<double>()));
        case Type::number_integer:
        case Type::number_unsigned:
        case Type::binary:
            break;
    }
    // Integers and binary values arrive here through the break.
    return simple(name, format::dumpJson(value));
}

}  // namespace vitrel::support::debug
