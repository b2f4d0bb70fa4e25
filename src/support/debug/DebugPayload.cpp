/*
 * Builds a payload's items from converted values and renders them as export text. The header's
 * put() converts a value and hands the node to store(), which spreads a list over the item's
 * values; toFilteredText() later asks each item for its matching values and each of those for its
 * text.
 */
#include "support/debug/DebugPayload.h"

#include <algorithm>
#include <utility>

#include "support/debug/DebugValueList.h"

namespace vitrel::support::debug {

DebugPayload::DebugPayload(std::string title) : m_title(std::move(title)) {}

void DebugPayload::store(const std::string& name, DebugValuePtr converted) {
    std::vector<DebugValuePtr> values;
    if (converted->isList()) {
        // Only isList() guards this cast, so another node class returning true there would break
        // it.
        values = static_cast<const DebugValueList&>(*converted).children();
    } else {
        values.push_back(std::move(converted));
    }
    DebugItem item(name, std::move(values));
    auto it = std::find_if(m_items.begin(), m_items.end(),
                           [&name](const DebugItem& existing) { return existing.name() == name; });
    // A replaced item keeps its position: storing a, b, then a again leaves the order a, b.
    if (it != m_items.end()) {
        *it = std::move(item);
    } else {
        m_items.push_back(std::move(item));
    }
}

std::string DebugPayload::toFilteredText(std::string_view search) const {
    std::string text;
    for (const auto& item : m_items) {
        const auto values = item.getFilteredValues(search);
        if (values.empty()) continue;
        // Every item is headed by the payload's title, not by the item's name: the values
        // carry the item's name in their own names.
        text += "\n" + m_title + ":";
        for (const auto& value : values) {
            text += "\n";
            text += value->toFilteredText(search);
        }
    }
    return text;
}

}  // namespace vitrel::support::debug
