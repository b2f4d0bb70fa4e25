#pragma once
// Wrong settings PINs in a row, kept for the whole process (closing and reopening the dialog does
// not reset them): after five the PIN dialog refuses tries for 30 s, and every further wrong PIN
// after a pause doubles the pause, up to 10 min. The right PIN starts afresh.

#include <chrono>
#include <functional>
#include <memory>

namespace vitrel::ui::service {

class SettingsPinLockout {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    /// Wrong PINs in a row that are free before the first pause.
    static constexpr int kFreeTries = 5;
    static constexpr std::chrono::seconds kFirstPause{30};
    static constexpr std::chrono::seconds kLongestPause{600};

    /// `now` gives the current time (the monotonic clock when empty).
    explicit SettingsPinLockout(Now now = {});

    /// The one the PIN dialogs share.
    static std::shared_ptr<SettingsPinLockout> shared();

    /// The pause after the n-th wrong PIN in a row (zero while tries are free).
    static std::chrono::seconds pauseAfter(int wrongInARow);

    /// Time left before the next try is taken; zero when it is taken now.
    std::chrono::seconds remaining() const;
    bool isLocked() const { return remaining().count() > 0; }

    void recordWrong();
    void recordRight();
    int wrongInARow() const { return m_wrong; }

private:
    Now m_now;
    int m_wrong = 0;
    Clock::time_point m_until{};
};

}  // namespace vitrel::ui::service
