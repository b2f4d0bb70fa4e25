#pragma once
// A leaf of a debug tree: a name and the text form of a value.

#include <string>

#include "support/debug/DebugValue.h"

namespace vitrel::support::debug {

class DebugValueSimple final : public DebugValue {
public:
    DebugValueSimple(std::string name, std::string value);

    const std::string& name() const { return m_name; }
    const std::string& value() const { return m_value; }

    /// True when the name or the value contains the search text.
    bool matches(std::string_view search) const override;
    /// "name: value" when the node matches, else empty.
    std::string toFilteredText(std::string_view search) const override;
    bool isList() const override { return false; }

private:
    std::string m_name;
    std::string m_value;
};

}  // namespace vitrel::support::debug
