#include "ui/service/SettingsPinLockout.h"

#include <algorithm>

namespace vitrel::ui::service {

SettingsPinLockout::SettingsPinLockout(Now now)
    : m_now(now ? std::move(now) : Now([] { return Clock::now(); })) {}

std::shared_ptr<SettingsPinLockout> SettingsPinLockout::shared() {
    static const auto lockout = std::make_shared<SettingsPinLockout>();
    return lockout;
}

std::chrono::seconds SettingsPinLockout::pauseAfter(int wrongInARow) {
    if (wrongInARow < kFreeTries) return std::chrono::seconds(0);
    // Doubling stops well before the count could overflow the shift.
    const int doublings = std::min(wrongInARow - kFreeTries, 16);
    const std::chrono::seconds pause = kFirstPause * (1 << doublings);
    return std::min(pause, kLongestPause);
}

std::chrono::seconds SettingsPinLockout::remaining() const {
    const auto left = m_until - m_now();
    if (left <= Clock::duration::zero()) return std::chrono::seconds(0);
    // Rounded up: "0:01" while the last part of a second runs, never "0:00" while locked.
    return std::chrono::ceil<std::chrono::seconds>(left);
}

void SettingsPinLockout::recordWrong() {
    ++m_wrong;
    const auto pause = pauseAfter(m_wrong);
    if (pause.count() > 0) m_until = m_now() + pause;
}

void SettingsPinLockout::recordRight() {
    m_wrong = 0;
    m_until = {};
}

}  // namespace vitrel::ui::service
