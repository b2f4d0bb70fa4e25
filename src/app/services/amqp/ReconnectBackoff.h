#pragma once
// The waits of the reconnection schedule.
//
// The schedule: the wait between recovery rounds once a manager's reconnect budget is spent,
// 5 s, doubling, never more than 60 s. It lives across managers (the owner of the managers keeps
// one and hands it to each), so consecutive rounds keep growing until one connect succeeds.
//
// Jitter: a whole fleet of displays on one broker loses its connections at the same moment when
// the broker restarts; on a fixed schedule they would all come back at the same moment too. A
// back-off built with a random source draws every wait it is asked for (the wait before an
// automatic reconnection and the wait of a recovery round) uniformly between zero and the
// scheduled value ("full jitter"), so the fleet's connects spread over the whole window. The
// scheduled value stays the upper bound: jitter only ever shortens a wait, it never makes the
// display wait longer or give up (the reconnect budget is counted as before). Without a random
// source every wait is the scheduled value.

#include <chrono>
#include <cstdint>
#include <functional>

namespace vitrel::app::services {

class ReconnectBackoff {
public:
    static constexpr std::chrono::milliseconds kInitialDelay{5000};
    static constexpr std::chrono::milliseconds kMaximumDelay{60000};

    /// Uniform 64-bit values; each call is one draw.
    using RandomSource = std::function<std::uint64_t()>;

    explicit ReconnectBackoff(std::chrono::milliseconds initial = kInitialDelay,
                              std::chrono::milliseconds maximum = kMaximumDelay,
                              RandomSource random = {});

    /// The scheduled delay before the next round (the upper bound of its wait), and counts the
    /// round.
    std::chrono::milliseconds next();
    /// Starts over (after a successful connect).
    void reset();
    /// Rounds started since the last reset.
    int rounds() const { return m_rounds; }

    /// The wait for a scheduled delay: with a random source a uniform draw from 0 to `scheduled`
    /// (both included), without one `scheduled` itself. A negative delay counts as 0.
    std::chrono::milliseconds wait(std::chrono::milliseconds scheduled);
    bool jittered() const { return static_cast<bool>(m_random); }

    /// Maps one 64-bit draw onto 0..scheduled (both included): 0 gives 0, the largest value
    /// gives `scheduled`, and the values in between spread evenly.
    static std::chrono::milliseconds scale(std::uint64_t draw, std::chrono::milliseconds scheduled);
    /// The waits between the TCP attempts of one connect, for AmqpSettings::attemptWait: after
    /// the n-th failed attempt a draw from 0 to interval * 2^n, at most kAttemptWindowCap
    /// (1.5 s gives windows of 3, 6, 12, 12 s). A broker that is away longer than a moment
    /// finds each display of a fleet somewhere in a wide window when it answers again, so the
    /// fleet's attempts reach it spread over seconds instead of within one interval. Without a
    /// random source every wait is `interval`. Thread-safe when the source is.
    static std::function<std::chrono::milliseconds(int)> attemptWaits(
        std::chrono::milliseconds interval, RandomSource random);
    static constexpr std::chrono::milliseconds kAttemptWindowCap{12000};

    /// The process's random source: one generator, seeded once per process from the system's
    /// entropy, the clock and the process id, so displays started together draw differently.
    /// Safe to call from any thread.
    static RandomSource processRandom();

private:
    std::chrono::milliseconds m_initial;
    std::chrono::milliseconds m_maximum;
    std::chrono::milliseconds m_current;
    RandomSource m_random;
    int m_rounds = 0;
};

}  // namespace vitrel::app::services
