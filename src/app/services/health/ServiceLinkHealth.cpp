/*
 * Samples the terminal link on a timer and turns each change of state into a log line and a
 * signal. observe gathers the sample from the services, check hands it to LinkHealth, and the
 * change that comes back decides what is logged and emitted. The rule and its memory stay in
 * LinkHealth; this side adds only the clock, the sources and the texts. The three sources must be
 * set, since observe uses them without a check.
 */
#include "app/services/health/ServiceLinkHealth.h"

#include <QDateTime>

#include "app/services/intake/ServiceRabbit.h"
#include "app/services/link/LinkCalls.h"
#include "app/services/link/ServicePayloads.h"
#include "app/services/link/ServiceTerminals.h"
#include "support/logging/Log.h"

namespace vitrel::app::services {

namespace {

const char* partName(LinkPart part) {
    switch (part) {
        case LinkPart::Backend:
            return "backend";
        case LinkPart::Broker:
            return "broker";
        case LinkPart::Subscription:
            return "subscription";
    }
    return "?";
}

std::string clockText(LinkHealth::TimePoint time) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch());
    // The conversion gives local time, which is what staff compare with their own clock.
    return QDateTime::fromMSecsSinceEpoch(ms.count())
        .toString(QStringLiteral("HH:mm:ss"))
        .toStdString();
}

}  // namespace

ServiceLinkHealth::ServiceLinkHealth(Sources sources, Options options, QObject* parent)
    : QObject(parent), m_sources(std::move(sources)), m_health(options.threshold) {
    m_timer.setInterval(options.pollInterval);
    connect(&m_timer, &QTimer::timeout, this, &ServiceLinkHealth::check);
}

void ServiceLinkHealth::start() {
    if (m_timer.isActive()) return;
    // The first look is made at once, so the state does not wait for a full poll interval.
    check();
    m_timer.start();
}

LinkObservation ServiceLinkHealth::observe() const {
    LinkObservation seen;
    if (const auto& payload = m_sources.payloads->data())
        seen.pairedTerminal = payload->terminalId();
    seen.backendFailingSince = linkcalls::failingSince();
    seen.brokerWorking = m_sources.intake->isConnected();
    const auto& terminals = m_sources.terminals;
    // The subscription's age is kept on the monotonic clock; staff read wall-clock times.
    if (const auto at = terminals->subscribedAt()) {
        // The age carries over between the clocks where the time points cannot: subscribed 5
        // minutes ago, with a wall clock of 10:15, gives 10:10. The cast fits the result to the
        // duration type of the observation.
        const auto age = ServiceTerminals::Clock::now() - *at;
        seen.subscribedAt = std::chrono::time_point_cast<LinkObservation::TimePoint::duration>(
            LinkObservation::TimePoint::clock::now() - age);
    }
    // The default holds until a terminal reply brings a timeout of its own.
    std::int64_t minutes = ServiceTerminals::kDefaultSessionTimeoutMinutes;
    if (const auto& reply = terminals->data()) {
        if (const auto& data = reply->config().data(); data && data->sessionTimeoutMinutes())
            minutes = *data->sessionTimeoutMinutes();
    }
    seen.sessionTimeout = std::chrono::minutes(minutes);
    return seen;
}

void ServiceLinkHealth::check() {
    const auto now = LinkHealth::Clock::now();
    // Taken before update, which clears the time when the link comes up. Up is returned only if
    // the link was down before, so the value is present where that branch reads it.
    const auto downSince = m_health.downSince();
    switch (m_health.update(observe(), now)) {
        case LinkHealth::Change::Down:
            support::logging::log(support::logging::Level::Warning,
                                  "Link down: " + describeFaults(m_health.faults()));
            Q_EMIT downChanged(true);
            break;
        case LinkHealth::Change::Up:
            support::logging::logI((m_health.isPaired()
                                        ? "Link up again; down since "
                                        : "Link no longer watched (not paired); down since ") +
                                   clockText(*downSince));
            Q_EMIT downChanged(false);
            break;
        case LinkHealth::Change::None:
            break;
    }
}

std::string ServiceLinkHealth::describeFaults(const std::vector<LinkFault>& faults) {
    std::string out;
    for (const LinkFault& fault : faults) {
        if (!out.empty()) out += ", ";
        out += std::string(partName(fault.part)) + " since " + clockText(fault.since);
    }
    return out;
}

}  // namespace vitrel::app::services
