#pragma once
// An inner node of a debug tree: a title (a list's or a map's name with its size) and children.

#include <string>
#include <vector>

#include "support/debug/DebugValue.h"

namespace vitrel::support::debug {

class DebugValueList final : public DebugValue {
public:
    DebugValueList(std::string title, std::vector<DebugValuePtr> children);

    const std::string& title() const { return m_title; }
    const std::vector<DebugValuePtr>& children() const { return m_children; }

    /// True when the title contains the search text or any child matches.
    bool matches(std::string_view search) const override;
    /// Empty without children; otherwise "title:" followed by a line per child with the
    /// child's filtered text (an empty line for a child that does not match).
    std::string toFilteredText(std::string_view search) const override;
    bool isList() const override { return true; }

private:
    std::string m_title;
    std::vector<DebugValuePtr> m_children;
};

}  // namespace vitrel::support::debug
