#pragma once
// Turns values into debug tree nodes:
//   a list (any range)             -> list node "name  [ n ]", elements named name_1, name_2, ...
//   a JSON data record             -> converted as its JSON map
//   a JSON object or a text-keyed map -> list node "name  { n }", entries named by their keys
//   anything else, absent included -> simple value with the value's text form ("null" if absent)
// A type with no text form is rejected at compile time.

#include <concepts>
#include <cstddef>
#include <iterator>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "support/debug/DebugValue.h"
#include "support/format/Json.h"
#include "support/format/JsonSerializableModel.h"

namespace vitrel::support::debug {

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class U>
struct IsOptional<std::optional<U>> : std::true_type {};

template <class T>
concept TextLike = std::convertible_to<const T&, std::string_view>;
template <class T>
concept StdTextLike = requires(const T& v) {
    { v.toStdString() } -> std::convertible_to<std::string>;
};
template <class T>
concept KeyText = TextLike<T> || StdTextLike<T>;
template <class T>
concept PointerLike = std::is_pointer_v<T> || requires(const T& v) {
    typename T::element_type;
    static_cast<bool>(v);
    *v;
};
template <class T>
concept StdMap = requires(const T& m) {
    typename T::key_type;
    typename T::mapped_type;
    m.begin()->first;
    m.begin()->second;
}
&&KeyText<typename T::key_type>;
template <class T>
concept QtMap = requires(const T& m) {
    typename T::key_type;
    typename T::mapped_type;
    m.constBegin().key();
    m.constBegin().value();
}
&&KeyText<typename T::key_type>;
template <class T>
concept Range = requires(const T& r) {
    std::begin(r);
    std::end(r);
};
template <class T>
concept HasToString = requires(const T& v) {
    { v.toString() } -> std::convertible_to<std::string>;
};
template <class T>
concept HasToQString = requires(const T& v) {
    { v.toString().toStdString() } -> std::convertible_to<std::string>;
};
template <class>
inline constexpr bool alwaysFalse = false;
}  // namespace detail

class DebugConverter {
public:
    /// Nesting deeper than this is not unfolded (a hostile body must not exhaust the stack);
    /// such a node becomes a simple value with the text deepText.
    static constexpr int maxDepth = 128;
    static constexpr const char* deepText = "(nested too deeply)";

    template <class T>
    static DebugValuePtr convert(const std::string& name, const T& value) {
        return convertAt(name, value, 0);
    }

    static DebugValuePtr fromJson(const std::string& name, const format::Json& value) {
        return fromJsonAt(name, value, 0);
    }

    /// "name  [ count ]"
    static std::string listTitle(const std::string& name, std::size_t count);
    /// "name  { count }"
    static std::string mapTitle(const std::string& name, std::size_t count);
    /// Text form of numbers: integers as digits, reals in their shortest exact form with at
    /// least one decimal ("2.0"), "NaN", "Infinity", "-Infinity".
    static std::string numberText(double value);

private:
    static DebugValuePtr simple(std::string name, std::string text);
    static DebugValuePtr list(std::string title, std::vector<DebugValuePtr> children);
    static DebugValuePtr fromJsonAt(const std::string& name, const format::Json& value, int depth);

    template <class K>
    static std::string keyText(const K& key) {
        if constexpr (detail::TextLike<K>) {
            return std::string(std::string_view(key));
        } else {
            return key.toStdString();
        }
    }

    template <class T>
    static DebugValuePtr convertAt(const std::string& name, const T& value, int depth) {
        using namespace detail;
        if constexpr (std::same_as<T, format::Json>) {
            return fromJsonAt(name, value, depth);
        } else if constexpr (std::derived_from<T, format::JsonSerializableModel>) {
            return fromJsonAt(name, value.toJson(), depth);
        } else if constexpr (std::same_as<T, std::nullopt_t> || std::same_as<T, std::nullptr_t>) {
            return simple(name, "null");
        } else if constexpr (std::same_as<T, bool>) {
            return simple(name, value ? "true" : "false");
        } else if constexpr (TextLike<T>) {
            if constexpr (std::is_pointer_v<T>) {
                if (value == nullptr) return simple(name, "null");
            }
            return simple(name, std::string(std::string_view(value)));
        } else if constexpr (StdTextLike<T>) {
            return simple(name, value.toStdString());
        } else if constexpr (std::is_integral_v<T>) {
            return simple(name, std::to_string(value));
        } else if constexpr (std::is_floating_point_v<T>) {
            return simple(name, numberText(double(value)));
        } else if constexpr (IsOptional<T>::value || PointerLike<T>) {
            if (!value) return simple(name, "null");
            return convertAt(name, *value, depth);
        } else if constexpr (StdMap<T> || QtMap<T>) {
            if (depth >= maxDepth) return simple(name, deepText);
            std::vector<DebugValuePtr> children;
            if constexpr (StdMap<T>) {
                for (const auto& [key, entry] : value)
                    children.push_back(convertAt(keyText(key), entry, depth + 1));
            } else {
                for (auto it = value.constBegin(); it != value.constEnd(); ++it)
                    children.push_back(convertAt(keyText(it.key()), it.value(), depth + 1));
            }
            std::string title = mapTitle(name, children.size());
            return list(std::move(title), std::move(children));
        } else if constexpr (Range<T>) {
            if (depth >= maxDepth) return simple(name, deepText);
            std::vector<DebugValuePtr> children;
            if constexpr (std::ranges::sized_range<const T>)
                children.reserve(static_cast<std::size_t>(std::ranges::size(value)));
            std::size_t index = 0;
            for (const auto& element : value)
                children.push_back(
                    convertAt(name + "_" + std::to_string(++index), element, depth + 1));
            std::string title = listTitle(name, children.size());
            return list(std::move(title), std::move(children));
        } else if constexpr (HasToString<T>) {
            return simple(name, std::string(value.toString()));
        } else if constexpr (HasToQString<T>) {
            return simple(name, value.toString().toStdString());
        } else {
            static_assert(alwaysFalse<T>, "no debug text form for this type");
        }
    }
};

}  // namespace vitrel::support::debug
