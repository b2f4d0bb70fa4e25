#pragma once
// How many automatic reconnections in a row a connection manager may still make. It starts
// at 5; each connection-level error takes one; the error that brings it to 0 gets no
// reconnection, so five consecutive failures end the cycle (four reconnections). Every
// successful connect restores the full budget. -1 means unlimited.

namespace vitrel::app::services {

class ReconnectBudget {
public:
    static constexpr int kInitial = 5;
    static constexpr int kUnlimited = -1;

    explicit ReconnectBudget(int initial = kInitial) : m_initial(initial), m_left(initial) {}

    /// Spends one reconnection for an error; false when none is left (the cycle stops).
    bool spend();
    /// Back to the initial value (after a successful connect).
    void restore() { m_left = m_initial; }
    int left() const { return m_left; }
    bool spent() const { return m_left == 0; }

private:
    int m_initial;
    int m_left;
};

}  // namespace vitrel::app::services
