#pragma once
// A named tree of diagnostic values, shown by the payload viewer and exported as text.

#include <string>
#include <string_view>
#include <vector>

#include "support/debug/DebugConverter.h"
#include "support/debug/DebugItem.h"

namespace vitrel::support::debug {

class DebugPayload {
public:
    /// `title` is the text form of whatever names the payload (a screen's type name, say).
    explicit DebugPayload(std::string title);

    const std::string& title() const { return m_title; }

    /// Converts `value` (see DebugConverter) and stores it under `name`, in place of an item of
    /// the same name or else at the end: a list node gives its children as the item's values,
    /// any other node is the item's only value.
    template <class T>
    DebugPayload& put(const std::string& name, const T& value) {
        store(name, DebugConverter::convert(name, value));
        return *this;
    }

    /// The items in insertion order.
    const std::vector<DebugItem>& getItems() const { return m_items; }

    /// The export text: per item with filtered values, a line "title:" and a line per value
    /// with its filtered text; every line starts with "\n".
    std::string toFilteredText(std::string_view search) const;

private:
    void store(const std::string& name, DebugValuePtr converted);

    std::string m_title;
    std::vector<DebugItem> m_items;
};

}  // namespace vitrel::support::debug
