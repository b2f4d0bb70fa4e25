#include "support/logging/LimitedConsoleOutput.h"

#include <algorithm>
#include <cmath>

namespace vitrel::support::logging {

LimitedConsoleOutput::LimitedConsoleOutput(std::size_t capacity, double trimFraction,
                                           std::size_t byteBudget)
    : m_capacity(std::max<std::size_t>(capacity, 1)),
      m_trimFraction(std::isfinite(trimFraction) ? std::clamp(trimFraction, 0.0, 1.0)
                                                 : kDefaultTrimFraction) {
    // The small epsilon keeps 1000 × 0.9 at 900 whatever the rounding of 1 − 0.1.
    m_keep = std::size_t(std::floor(double(m_capacity) * (1.0 - m_trimFraction) + 1e-9));
    m_keep = std::min(m_keep, m_capacity);
    m_byteBudget = byteBudget;
}

std::size_t LimitedConsoleOutput::bytesOf(const OutputEvent& event) {
    std::size_t bytes = 0;
    for (const auto& line : event.lines) bytes += line.size();
    return bytes;
}

void LimitedConsoleOutput::output(const OutputEvent& event) {
    m_events.push_back(event);
    m_bytes += bytesOf(event);
    if (m_events.size() > m_capacity) {
        while (m_events.size() > m_keep) dropOldest();
    }
    // The newest event stays even when it alone is over the budget (the logger keeps an event
    // far below it).
    while (m_bytes > m_byteBudget && m_events.size() > 1) dropOldest();
}

void LimitedConsoleOutput::dropOldest() {
    m_bytes -= bytesOf(m_events.front());
    m_events.pop_front();
}

std::vector<OutputEvent> LimitedConsoleOutput::getCash() const {
    return {m_events.begin(), m_events.end()};
}

}  // namespace vitrel::support::logging
