#include "app/services/amqp/ReconnectBackoff.h"

#include <algorithm>

namespace vitrel::app::services {

ReconnectBackoff::ReconnectBackoff(std::chrono::milliseconds initial,
                                   std::chrono::milliseconds maximum)
    : m_initial(initial), m_maximum(std::max(initial, maximum)), m_current(initial) {}

std::chrono::milliseconds ReconnectBackoff::next() {
    const std::chrono::milliseconds delay = m_current;
    ++m_rounds;
    m_current = std::min(m_current * 2, m_maximum);
    return delay;
}

void ReconnectBackoff::reset() {
    m_current = m_initial;
    m_rounds = 0;
}

}  // namespace vitrel::app::services
