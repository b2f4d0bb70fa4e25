/*
 * Works out how long to wait before connecting again. next() advances the doubling schedule and
 * reset() rewinds it, while wait() turns a scheduled delay into the real one, drawing through
 * scale() when there is a random source. attemptWaits() uses the same draw but keeps no state
 * here: its window depends only on the failed attempt count.
 */
#include "app/services/amqp/ReconnectBackoff.h"

#include <QCoreApplication>
#include <algorithm>
#include <mutex>
#include <random>

namespace vitrel::app::services {

namespace {

std::mt19937_64 seededGenerator() {
    std::random_device entropy;
    const auto now =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::seed_seq seed{entropy(), entropy(), static_cast<unsigned>(now),
                       static_cast<unsigned>(now >> 32),
                       static_cast<unsigned>(QCoreApplication::applicationPid())};
    return std::mt19937_64(seed);
}

}  // namespace

// A maximum below the initial delay is raised to it, so the schedule never shrinks.
ReconnectBackoff::ReconnectBackoff(std::chrono::milliseconds initial,
                                   std::chrono::milliseconds maximum, RandomSource random)
    : m_initial(initial),
      m_maximum(std::max(initial, maximum)),
      m_current(initial),
      m_random(std::move(random)) {}

std::chrono::milliseconds ReconnectBackoff::next() {
    const std::chrono::milliseconds delay = m_current;
    ++m_rounds;
    // Returns the old value and stores the doubled one: by default 5, 10, 20, 40, then 60 s from
    // there on.
    m_current = std::min(m_current * 2, m_maximum);
    return delay;
}

void ReconnectBackoff::reset() {
    m_current = m_initial;
    m_rounds = 0;
}

std::chrono::milliseconds ReconnectBackoff::wait(std::chrono::milliseconds scheduled) {
    scheduled = std::max(scheduled, std::chrono::milliseconds::zero());
    if (!m_random) return scheduled;
    return scale(m_random(), scheduled);
}

std::chrono::milliseconds ReconnectBackoff::scale(std::uint64_t draw,
                                                  std::chrono::milliseconds scheduled) {
    if (scheduled.count() <= 0) return std::chrono::milliseconds::zero();
    // The top 53 bits as a fraction in [0, 1), stretched over scheduled + 1 whole milliseconds.
    const double fraction = static_cast<double>(draw >> 11) * 0x1.0p-53;
    // For 1500 ms, a draw of 2^63 gives the fraction 0.5, and 0.5 * 1501 truncates to 750. The
    // extra millisecond gives the upper bound its own equal share.
    const auto value =
        static_cast<std::int64_t>(fraction * static_cast<double>(scheduled.count() + 1));
    // Guards against rounding in the product reaching scheduled + 1.
    return std::chrono::milliseconds(std::min<std::int64_t>(value, scheduled.count()));
}

std::function<std::chrono::milliseconds(int)> ReconnectBackoff::attemptWaits(
    std::chrono::milliseconds interval, RandomSource random) {
    return [interval, random = std::move(random)](int failedAttempts) {
        if (!random) return interval;
        std::chrono::milliseconds window = interval;
        for (int i = 0; i < failedAttempts && window < kAttemptWindowCap; ++i) window *= 2;
        // The last doubling can overshoot: 5 s grows to 10, then 20, and is cut to 12. An interval
        // already above the cap is kept as the window.
        return scale(random(), std::min(window, std::max(interval, kAttemptWindowCap)));
    };
}

ReconnectBackoff::RandomSource ReconnectBackoff::processRandom() {
    static std::mutex mutex;
    static std::mt19937_64 generator = seededGenerator();
    return [] {
        // The generator is shared by every returned source, and drawing changes its state.
        const std::lock_guard lock(mutex);
        return generator();
    };
}

}  // namespace vitrel::app::services
