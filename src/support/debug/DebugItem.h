#pragma once
// One named entry of a debug payload and its tree nodes.

#include <string>
#include <string_view>
#include <vector>

#include "support/debug/DebugValue.h"

namespace vitrel::support::debug {

class DebugItem {
public:
    DebugItem(std::string name, std::vector<DebugValuePtr> values);

    const std::string& name() const { return m_name; }
    const std::vector<DebugValuePtr>& values() const { return m_values; }

    /// All values when the search is empty or the name contains it (ignoring case); otherwise
    /// the values that match.
    std::vector<DebugValuePtr> getFilteredValues(std::string_view search) const;

private:
    std::string m_name;
    std::vector<DebugValuePtr> m_values;
};

}  // namespace vitrel::support::debug
