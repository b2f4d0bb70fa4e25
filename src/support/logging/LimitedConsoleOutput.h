#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "support/logging/LogOutput.h"
#include "support/logging/OutputEvent.h"

namespace vitrel::support::logging {

/// The in-memory buffer of the latest printed events, read by the logs viewer. When it grows past
/// its capacity it drops the oldest events in one batch, down to capacity × (1 − trim fraction).
class LimitedConsoleOutput final : public LogOutput {
public:
    static constexpr std::size_t kDefaultCapacity = 1000;
    static constexpr double kDefaultTrimFraction = 0.1;

    explicit LimitedConsoleOutput(std::size_t capacity = kDefaultCapacity,
                                  double trimFraction = kDefaultTrimFraction);

    void output(const OutputEvent& event) override;

    /// A copy of the buffered events, oldest first.
    std::vector<OutputEvent> getCash() const;
    std::size_t size() const { return m_events.size(); }
    std::size_t capacity() const { return m_capacity; }
    double trimFraction() const { return m_trimFraction; }

private:
    std::size_t m_capacity;
    double m_trimFraction;
    std::size_t m_keep;
    std::deque<OutputEvent> m_events;
};

}  // namespace vitrel::support::logging
