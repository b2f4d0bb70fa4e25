#pragma once
// One node of a debug tree: a named plain value (DebugValueSimple) or a titled list of nodes
// (DebugValueList). Nodes are immutable and shared between the payload and its views.

#include <memory>
#include <string>
#include <string_view>

namespace vitrel::support::debug {

class DebugValue {
public:
    virtual ~DebugValue() = default;

    /// Whether the node or, for a list, one of its descendants contains `search`, ignoring
    /// case; an empty search matches everything.
    virtual bool matches(std::string_view search) const = 0;
    /// The node's lines in the text export for `search`.
    virtual std::string toFilteredText(std::string_view search) const = 0;
    virtual bool isList() const = 0;

    /// Whether `text` contains `search`, ignoring case (Unicode-aware, so Cyrillic texts fold
    /// too); true for an empty search. Both are UTF-8; malformed bytes never match letters.
    static bool containsIgnoringCase(std::string_view text, std::string_view search);

protected:
    DebugValue() = default;
};

using DebugValuePtr = std::shared_ptr<const DebugValue>;

}  // namespace vitrel::support::debug
