#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "support/logging/LogOutput.h"
#include "support/logging/OutputEvent.h"

namespace vitrel::support::logging {

/// The in-memory buffer of the latest printed events, read by the logs viewer. When it grows past
/// its capacity it drops the oldest events in one batch, down to capacity × (1 − trim fraction).
/// Besides, the text it holds stays within a byte budget: past it, the oldest events go first.
class LimitedConsoleOutput final : public LogOutput {
public:
    static constexpr std::size_t kDefaultCapacity = 1000;
    static constexpr double kDefaultTrimFraction = 0.1;
    static constexpr std::size_t kDefaultByteBudget = std::size_t{8} * 1024 * 1024;

    explicit LimitedConsoleOutput(std::size_t capacity = kDefaultCapacity,
                                  double trimFraction = kDefaultTrimFraction,
                                  std::size_t byteBudget = kDefaultByteBudget);

    void output(const OutputEvent& event) override;

    /// A copy of the buffered events, oldest first.
    std::vector<OutputEvent> getCash() const;
    std::size_t size() const { return m_events.size(); }
    std::size_t capacity() const { return m_capacity; }
    double trimFraction() const { return m_trimFraction; }
    /// The bytes of text the buffered events hold (their lines, without separators).
    std::size_t bytes() const { return m_bytes; }
    std::size_t byteBudget() const { return m_byteBudget; }

    /// The bytes of text of one event.
    static std::size_t bytesOf(const OutputEvent& event);

private:
    void dropOldest();

    std::size_t m_capacity;
    double m_trimFraction;
    std::size_t m_keep;
    std::size_t m_byteBudget;
    std::size_t m_bytes = 0;
    std::deque<OutputEvent> m_events;
};

}  // namespace vitrel::support::logging
