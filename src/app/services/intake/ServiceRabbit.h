#pragma once
// The message intake: listens on the display's own queue with the broker account of the connect
// reply, and takes in every delivered message.
//
// Each start replaces the connection manager (AmqpService). On every connection, as soon as it
// opened, the intake declares the exchange "<own terminal id>-vitrel-app" (direct, durable,
// auto-delete) and a private queue bound to it under the same routing key, and consumes from it
// without acknowledgements. A message is decoded, dropped unless it is addressed to this display
// and component, and then either hands a configuration update to ServiceTerminals or, for a
// context update from the paired POS terminal that is not older than the last accepted one,
// makes its context the current one (ServiceAppContext).
//
// When the manager's reconnect budget is spent it starts again through startListen with the same
// account after a capped back-off, so the display never stays deaf.
//
// The private queue is exclusive and the exchange deletes itself with it, so whatever the POS
// published while the connection was down is lost: after every set-up but the one that completes
// a start (whose caller subscribes itself), the intake subscribes again in the background, and
// the reply carries the current context.
//
// The old-message check starts afresh with each start and with another paired POS terminal, and
// the time it keeps never lies more than kCreatedAtAhead ahead of the local clock.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "app/models/backend/RabbitMQConfig.h"
#include "app/models/queue/IsoDateTime.h"
#include "app/services/amqp/AmqpService.h"
#include "app/services/intake/QueueListener.h"
#include "support/amqp/AmqpSettings.h"

namespace vitrel::support::amqp {
struct AmqpError;
}

namespace vitrel::app::services {

class ListenGate;
class ReconnectBackoff;
class ServiceAppContext;
class ServicePayloads;
class ServiceTerminals;

/// The intake's waits; the defaults are the product's values, tests shorten them.
struct ServiceRabbitTimings {
    /// From a connection's report to the set-up of the exchange and the queue. None: the set-up
    /// needs only the open channel, and the start ends once the queue is bound and consumed, so
    /// whatever follows it (the subscription) cannot outrun the queue. Tests widen it to close
    /// the connection inside the window.
    std::chrono::milliseconds setupDelay{0};
    /// Between the TCP attempts of one connect.
    std::chrono::milliseconds attemptInterval{1500};
    /// The connection manager's own waits.
    AmqpServiceTimings manager{};
    /// The recovery back-off once a manager's budget is spent.
    std::chrono::milliseconds backoffInitial{5000};
    std::chrono::milliseconds backoffMaximum{60000};
};

class ServiceRabbit : public QObject, public QueueListener {
    Q_OBJECT
public:
    /// The component this display's messages are addressed to, and the suffix of its exchange.
    static constexpr const char* kComponentKey = "vitrel-app";
    /// A larger body is dropped before it is decoded or logged (no context comes near it).
    static constexpr qsizetype kMaxBodyBytes = qsizetype{16} * 1024 * 1024;

    /// What the intake works with, handed over by its registration: the own terminal id and the
    /// configuration updates (terminals), the pairing (payloads) and the current context.
    struct Collaborators {
        std::shared_ptr<ServiceTerminals> terminals;
        std::shared_ptr<ServicePayloads> payloads;
        std::shared_ptr<ServiceAppContext> context;
        /// The local clock for the old-message check (the system clock when empty).
        std::function<std::chrono::system_clock::time_point()> now;
        /// Asks the POS for the current context after a connection came back (the
        /// subscription in the background of ServiceTerminals when empty).
        std::function<void()> resubscribe;
        /// PEM file of private certificate authorities trusted for a broker over TLS.
        std::string brokerCaFile;
    };

    /// How far a context's creation time may lie ahead of the local clock and still count as
    /// the last accepted one: a POS clock set wrong must not hold back the contexts that follow
    /// once it is corrected.
    static constexpr std::chrono::minutes kCreatedAtAhead{2};

    explicit ServiceRabbit(Collaborators collaborators, ServiceRabbitTimings timings = {},
                           QObject* parent = nullptr);
    ~ServiceRabbit() override;

    /// Stops listening, then creates a new connection manager for config and connects. Completes
    /// after the first successful set-up of the exchange and the queue; throws the first error
    /// the manager reports before that (AmqpException), "Disconnected from AMQP server." when a
    /// disconnect comes first, or the set-up's own error.
    QCoro::Task<> startListen(models::RabbitMQConfig config) override;
    /// Stops the manager (a pending reconnection included) and closes its connection. A start
    /// still waiting fails with "Listening stopped.".
    QCoro::Task<> stopListen();
    /// stopListen, not awaited; for the end of the process.
    void onDispose();
    /// stopListen, then the connection manager and its client go away while the event loop
    /// still runs; for the orderly end of the process.
    QCoro::Task<> shutdown();

    /// Declares the exchange and the private queue on the manager's connection and consumes
    /// from it (see the file comment). Throws when a step fails, after an "Error: " line.
    QCoro::Task<> onConnected();
    void onDisconnected();
    void onError(const support::amqp::AmqpError& error);
    /// Takes in one message body; never throws. Undecodable messages are logged, reported and
    /// dropped; a body over kMaxBodyBytes is dropped with a warning that names its size.
    void onMessage(const QByteArray& body);
    /// Bodies dropped for their size since the start (shown in the home screen's debug payload).
    std::uint64_t oversizedDropped() const { return m_oversizedDropped; }

    /// The connection settings for a broker account: the port text as a decimal number (5672
    /// when it is not one), TLS as the account's "tls" says or, without it, on port 5671, the
    /// other values as given.
    static support::amqp::AmqpSettings settingsFor(const models::RabbitMQConfig& config);
    /// "<terminal id>-vitrel-app": the exchange name and the routing key.
    static std::string exchangeName(const std::string& terminalId);

    /// True from the start of a set-up until a disconnect or an error report.
    bool isConnected() const { return m_connected; }
    /// Creation time of the last accepted context update (at most kCreatedAtAhead ahead of the
    /// local clock of its acceptance); absent at start, after an update without one, after each
    /// startListen and for a context from another paired POS terminal than the last.
    const std::optional<models::IsoDateTime>& lastCreatedAt() const { return m_lastCreatedAt; }
    /// The current connection manager; null before the first start.
    AmqpService* manager() const { return m_manager.get(); }

Q_SIGNALS:
    /// A set-up finished: the broker-named queue now receives this display's messages.
    void listening(const QString& queue);

private:
    QCoro::Task<> runSetup(QPointer<AmqpService> manager, std::uint64_t epoch);
    QCoro::Task<> restartListen();
    void failPendingStart(std::exception_ptr error);
    /// After a set-up that completed no start: the subscription again, for the current context.
    void resubscribe();
    std::string clientHash() const;
    std::string channelHash(std::optional<int> channel) const;

    Collaborators m_with;
    ServiceRabbitTimings m_timings;
    std::shared_ptr<ReconnectBackoff> m_backoff;
    std::unique_ptr<AmqpService> m_manager;
    std::optional<models::RabbitMQConfig> m_config;
    std::shared_ptr<ListenGate> m_pendingStart;
    std::optional<models::IsoDateTime> m_lastCreatedAt;
    /// The paired POS terminal the last accepted context came from.
    std::string m_lastCreatedFor;
    /// Counts connection reports; a set-up runs only for the newest one.
    std::uint64_t m_epoch = 0;
    std::uint64_t m_oversizedDropped = 0;
    bool m_connected = false;
};

}  // namespace vitrel::app::services
