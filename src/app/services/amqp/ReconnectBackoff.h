#pragma once
// The wait between recovery rounds once a manager's reconnect budget is spent: 5 s, doubling,
// never more than 60 s. It lives across managers (the owner of the managers keeps one and
// hands it to each), so consecutive rounds keep growing until one connect succeeds.

#include <chrono>

namespace vitrel::app::services {

class ReconnectBackoff {
public:
    static constexpr std::chrono::milliseconds kInitialDelay{5000};
    static constexpr std::chrono::milliseconds kMaximumDelay{60000};

    explicit ReconnectBackoff(std::chrono::milliseconds initial = kInitialDelay,
                              std::chrono::milliseconds maximum = kMaximumDelay);

    /// The delay before the next round, and counts the round.
    std::chrono::milliseconds next();
    /// Starts over (after a successful connect).
    void reset();
    /// Rounds started since the last reset.
    int rounds() const { return m_rounds; }

private:
    std::chrono::milliseconds m_initial;
    std::chrono::milliseconds m_maximum;
    std::chrono::milliseconds m_current;
    int m_rounds = 0;
};

}  // namespace vitrel::app::services
