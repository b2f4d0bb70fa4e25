#pragma once
// Watches the terminal link for staff: once a second it looks at the pairing, the backend calls,
// the queue connection and the subscription, applies the rule of LinkHealth, and logs each
// change once ("Link down: …" as a warning, "Link up again …" as info). The status mark of the
// application root and the status dialog read it.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/services/health/LinkHealth.h"

namespace vitrel::app::services {

class ServicePayloads;
class ServiceRabbit;
class ServiceTerminals;

/// The rule's threshold and how often the services are looked at; tests shorten both.
struct LinkHealthOptions {
    std::chrono::milliseconds threshold = LinkHealth::kDefaultThreshold;
    std::chrono::milliseconds pollInterval{1000};
};

class ServiceLinkHealth : public QObject {
    Q_OBJECT
public:
    using Now = std::function<LinkHealth::TimePoint()>;

    using Options = LinkHealthOptions;

    /// What is looked at: the pairing, the intake's queue connection and the subscription.
    struct Sources {
        std::shared_ptr<ServicePayloads> payloads;
        std::shared_ptr<ServiceRabbit> intake;
        std::shared_ptr<ServiceTerminals> terminals;
    };

    explicit ServiceLinkHealth(Sources sources, Options options = {}, QObject* parent = nullptr);

    /// Starts looking (once; later calls do nothing).
    void start();
    /// One look now; also what the timer runs.
    void check();

    const LinkHealth& health() const { return m_health; }
    bool isDown() const { return m_health.isDown(); }

    /// "broker since 10:15:03, subscription since 10:15:03" for the faults.
    static std::string describeFaults(const std::vector<LinkFault>& faults);
    /// What the display's services show now.
    LinkObservation observe() const;

Q_SIGNALS:
    /// The link went down or came up again.
    void downChanged(bool down);

private:
    Sources m_sources;
    LinkHealth m_health;
    QTimer m_timer;
};

}  // namespace vitrel::app::services
