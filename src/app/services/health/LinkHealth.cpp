/*
 * Turns a series of observations into changes of the link state and a list of faults. For the
 * broker and the subscription, update keeps the time each was first seen not working, clears it
 * once it works and compares it with the threshold. faults reads the same times, so it can name a
 * part before the link counts as down. Each change is returned by one call only, and the caller
 * must act on it then.
 */
#include "app/services/health/LinkHealth.h"

namespace vitrel::app::services {

LinkHealth::Change LinkHealth::update(const LinkObservation& seen, TimePoint now) {
    const bool wasDown = isDown();
    if (seen.pairedTerminal != m_pairing) {
        // Before the first observation nothing is known about earlier pairings: a subscription
        // made then counts. Later, one made before the last look at the old pairing does not.
        m_subscriptionFloor = m_seenBefore ? m_lastSeen : std::nullopt;
        m_pairing = seen.pairedTerminal;
        m_brokerSince.reset();
        m_subscriptionSince.reset();
    }
    m_seenBefore = true;
    m_lastSeen = now;

    if (m_pairing.empty()) {
        m_backendSince.reset();
        m_downSince.reset();
        // Unpairing during an outage ends it at once and is returned as Up; isPaired tells this
        // from a real recovery.
        return wasDown ? Change::Up : Change::None;
    }

    m_backendSince = seen.backendFailingSince;
    if (seen.brokerWorking) {
        m_brokerSince.reset();
    } else if (!m_brokerSince) {
        m_brokerSince = now;
    }
    // With a timeout of 240 minutes, a subscription made at 10:00 still counts at 13:59 but not at
    // 14:00.
    const bool subscribed = seen.subscribedAt &&
                            (!m_subscriptionFloor || *seen.subscribedAt >= *m_subscriptionFloor) &&
                            now - *seen.subscribedAt < seen.sessionTimeout;
    if (subscribed) {
        m_subscriptionSince.reset();
    } else if (!m_subscriptionSince) {
        m_subscriptionSince = now;
    }

    const auto tooLong = [&](const std::optional<TimePoint>& since) {
        return since && now - *since >= m_threshold;
    };
    // With a threshold of 60 s, a broker first seen failing at 10:00:00 takes the link down at the
    // look made at 10:01:00.
    const bool down = tooLong(m_brokerSince) || tooLong(m_subscriptionSince);
    if (down && !wasDown) {
        m_downSince = now;
        return Change::Down;
    }
    if (!down && wasDown) {
        m_downSince.reset();
        return Change::Up;
    }
    return Change::None;
}

std::vector<LinkFault> LinkHealth::faults() const {
    std::vector<LinkFault> out;
    if (m_pairing.empty()) return out;
    if (m_backendSince) out.push_back({LinkPart::Backend, *m_backendSince});
    if (m_brokerSince) out.push_back({LinkPart::Broker, *m_brokerSince});
    if (m_subscriptionSince) out.push_back({LinkPart::Subscription, *m_subscriptionSince});
    return out;
}

}  // namespace vitrel::app::services
