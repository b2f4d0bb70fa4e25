#include "support/logging/LimitedConsoleOutput.h"

#include <algorithm>
#include <cmath>

namespace vitrel::support::logging {

LimitedConsoleOutput::LimitedConsoleOutput(std::size_t capacity, double trimFraction)
    : m_capacity(std::max<std::size_t>(capacity, 1)),
      m_trimFraction(std::isfinite(trimFraction) ? std::clamp(trimFraction, 0.0, 1.0)
                                                 : kDefaultTrimFraction) {
    // The small epsilon keeps 1000 × 0.9 at 900 whatever the rounding of 1 − 0.1.
    m_keep = std::size_t(std::floor(double(m_capacity) * (1.0 - m_trimFraction) + 1e-9));
    m_keep = std::min(m_keep, m_capacity);
}

void LimitedConsoleOutput::output(const OutputEvent& event) {
    m_events.push_back(event);
    if (m_events.size() > m_capacity) {
        m_events.erase(m_events.begin(),
                       m_events.begin() + std::ptrdiff_t(m_events.size() - m_keep));
    }
}

std::vector<OutputEvent> LimitedConsoleOutput::getCash() const {
    return {m_events.begin(), m_events.end()};
}

}  // namespace vitrel::support::logging
