#pragma once
// The rule that tells staff the display's link to its POS terminal is down.
//
// The link has three parts: the backend (the token, connect and subscription calls), the broker
// connection with the display's queue, and the subscription to the terminal's context. While
// the display is paired, each part that does not work is a fault with the time it stopped
// working. The link is down once the broker connection or the subscription has not worked for
// the threshold (60 s): then the guest sees a frozen order. A failing backend alone does not
// freeze the order (the queue still delivers) and is only listed as a fault. The link is up
// again as soon as both work, and is not watched while the display is not paired.
//
// A subscription works when it was made for the current pairing and is younger than the
// terminal's session timeout. Pairing anew (after an unlink, or with another terminal) starts
// every part afresh.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vitrel::app::services {

enum class LinkPart { Backend, Broker, Subscription };

/// What the display's services show at one moment.
struct LinkObservation {
    using TimePoint = std::chrono::system_clock::time_point;

    /// The paired POS terminal's id; empty when the display is not paired.
    std::string pairedTerminal;
    /// Since when the backend calls have failed in a row; absent after a success (or before any
    /// call).
    std::optional<TimePoint> backendFailingSince;
    /// The queue connection is up.
    bool brokerWorking = false;
    /// The last successful subscription; absent when there was none in this process.
    std::optional<TimePoint> subscribedAt;
    /// How long the POS side keeps a subscription.
    std::chrono::minutes sessionTimeout{240};
};

struct LinkFault {
    LinkPart part;
    std::chrono::system_clock::time_point since;

    bool operator==(const LinkFault&) const = default;
};

class LinkHealth {
public:
    using Clock = std::chrono::system_clock;
    using TimePoint = Clock::time_point;

    static constexpr std::chrono::seconds kDefaultThreshold{60};

    enum class Change { None, Down, Up };

    explicit LinkHealth(std::chrono::milliseconds threshold = kDefaultThreshold)
        : m_threshold(threshold) {}

    /// Takes in what is seen at `now` (observations come in time order) and says whether the
    /// link just went down or came up again.
    Change update(const LinkObservation& seen, TimePoint now);

    bool isDown() const { return m_downSince.has_value(); }
    /// When the link was found down; absent while it is up.
    std::optional<TimePoint> downSince() const { return m_downSince; }
    /// The parts that do not work while paired, in the order backend, broker, subscription.
    std::vector<LinkFault> faults() const;
    bool isPaired() const { return !m_pairing.empty(); }
    std::chrono::milliseconds threshold() const { return m_threshold; }

private:
    std::chrono::milliseconds m_threshold;
    std::string m_pairing;
    bool m_seenBefore = false;
    /// Subscriptions before this time belong to an earlier pairing.
    std::optional<TimePoint> m_subscriptionFloor;
    std::optional<TimePoint> m_backendSince;
    std::optional<TimePoint> m_brokerSince;
    std::optional<TimePoint> m_subscriptionSince;
    std::optional<TimePoint> m_downSince;
    std::optional<TimePoint> m_lastSeen;
};

}  // namespace vitrel::app::services
