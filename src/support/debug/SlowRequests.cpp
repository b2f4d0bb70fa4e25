/*
 * Replaces or resets the filter and delay as a pair; set() stores its arguments without checking
 * them.
 */
#include "support/debug/SlowRequests.h"

#include <utility>

namespace vitrel::support::debug {

void SlowRequests::set(std::string filter, std::int64_t delayMs) {
    m_filter = std::move(filter);
    m_delayMs = delayMs;
}

void SlowRequests::clear() {
    m_filter.clear();
    m_delayMs = 0;
}

}  // namespace vitrel::support::debug
