/*
 * Matches and prints a leaf. Name and value are tested separately, so searching "a: 1" misses name
 * "a" with value "1", although the exported line reads that way.
 */
#include "support/debug/DebugValueSimple.h"

#include <utility>

namespace vitrel::support::debug {

DebugValueSimple::DebugValueSimple(std::string name, std::string value)
    : m_name(std::move(name)), m_value(std::move(value)) {}

bool DebugValueSimple::matches(std::string_view search) const {
    return containsIgnoringCase(m_name, search) || containsIgnoringCase(m_value, search);
}

std::string DebugValueSimple::toFilteredText(std::string_view search) const {
    if (!matches(search)) return {};
    return m_name + ": " + m_value;
}

}  // namespace vitrel::support::debug
