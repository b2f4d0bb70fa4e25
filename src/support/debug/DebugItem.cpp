/*
 * Narrows an item's values to a search: a hit on the item's name keeps the whole list, otherwise
 * each top-level value decides through matches(), and stored order is kept.
 */
#include "support/debug/DebugItem.h"

#include <utility>

namespace vitrel::support::debug {

DebugItem::DebugItem(std::string name, std::vector<DebugValuePtr> values)
    : m_name(std::move(name)), m_values(std::move(values)) {}

std::vector<DebugValuePtr> DebugItem::getFilteredValues(std::string_view search) const {
    if (search.empty() || DebugValue::containsIgnoringCase(m_name, search)) return m_values;
    std::vector<DebugValuePtr> matching;
    for (const auto& value : m_values) {
        if (value->matches(search)) matching.push_back(value);
    }
    return matching;
}

}  // namespace vitrel::support::debug
