/*
 * Searches and renders a list node by recursing into its children, so lists nested in lists need
 * no extra code.
 */
#include "support/debug/DebugValueList.h"

#include <algorithm>
#include <utility>

namespace vitrel::support::debug {

DebugValueList::DebugValueList(std::string title, std::vector<DebugValuePtr> children)
    : m_title(std::move(title)), m_children(std::move(children)) {}

bool DebugValueList::matches(std::string_view search) const {
    if (containsIgnoringCase(m_title, search)) return true;
    return std::any_of(m_children.begin(), m_children.end(),
                       [search](const DebugValuePtr& child) { return child->matches(search); });
}

std::string DebugValueList::toFilteredText(std::string_view search) const {
    if (m_children.empty()) return {};
    std::string text = m_title + ":";
    // Children that do not match still add their line break: title "T" with leaves a=1 and b=2,
    // searched for "a", gives "T:", "a: 1" and an empty line.
    for (const auto& child : m_children) {
        text += "\n";
        text += child->toFilteredText(search);
    }
    return text;
}

}  // namespace vitrel::support::debug
