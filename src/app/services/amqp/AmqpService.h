#pragma once
// The connection manager of the live feed: keeps one AMQP connection with one channel open for
// the message intake and reconnects after connection-level errors.
//
// After each successful connect it runs the connected handler (the intake declares what it
// needs on the channel); every error goes to the error handler first. A connection-level
// error (AmqpError::isConnectionLevel) then costs one unit of the reconnect budget (5): the
// client is closed, the disconnected handler runs, and after 1500 ms the manager connects
// again with the same client and name. When the budget is spent the display must not stay
// deaf: the manager waits for the shared back-off (5 s doubling up to 60 s), logs the round,
// and starts afresh: through the restart handler when one is set (the intake's own start path,
// which creates a new manager), otherwise by itself with a new client and a full budget.
// A successful connect restores the budget and resets the back-off. Both waits are asked of
// the back-off: one built with a random source shortens each to a uniform draw between zero
// and the value above (see ReconnectBackoff), so displays that lost one broker together do not
// all come back at the same moment.
//
// Everything runs on the thread that owns the manager; handlers may replace or destroy the
// manager except where noted.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "app/services/amqp/ReconnectBackoff.h"
#include "app/services/amqp/ReconnectBudget.h"
#include "support/amqp/AmqpError.h"
#include "support/amqp/AmqpSettings.h"

namespace vitrel::support::amqp {
class AmqpClient;
}

namespace vitrel::app::services {

/// The manager's waits; the defaults are the product's values, tests shorten them.
struct AmqpServiceTimings {
    /// Wait before an automatic reconnection (the upper bound of the drawn wait when the
    /// back-off is jittered).
    std::chrono::milliseconds reconnectDelay{1500};
};

/// One AMQP connection manager (see the file comment).
class AmqpService : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using ErrorHandler = std::function<void(const support::amqp::AmqpError&)>;

    /// Budget 5, a unique connection name made from settings.connectionName, a client built
    /// from the settings (not connected yet). The back-off is shared with later managers;
    /// without one the manager keeps its own.
    explicit AmqpService(support::amqp::AmqpSettings settings,
                         std::shared_ptr<ReconnectBackoff> backoff = nullptr,
                         AmqpServiceTimings timings = {}, QObject* parent = nullptr);
    ~AmqpService() override;

    /// Runs after each successful connect, the channel kept.
    void setConnectedHandler(Handler handler) { m_onConnected = std::move(handler); }
    /// Runs during each automatic reconnection, after the client was closed.
    void setDisconnectedHandler(Handler handler) { m_onDisconnected = std::move(handler); }
    /// Runs for every error, before any reconnection.
    void setErrorHandler(ErrorHandler handler) { m_onError = std::move(handler); }
    /// Runs when a back-off wait ends, to start a fresh manager; it may destroy this one.
    void setRestartHandler(Handler handler) { m_onRestart = std::move(handler); }

    /// Asks the client for a channel; on success keeps it, restores the budget and runs the
    /// connected handler, on failure takes the error path. Completes when either has run;
    /// never throws.
    QCoro::Task<> connect();
    /// Cancels a pending reconnection or back-off round and closes the client, within the
    /// client's close grace even when the broker is silent or a connect is in progress; no
    /// handler runs for that close. connect() starts again.
    QCoro::Task<> stop();

    /// The current client (replaced only when the manager restarts itself after a back-off).
    support::amqp::AmqpClient* client() const { return m_client.get(); }
    /// The channel of the last successful connect, while it is open.
    std::optional<int> channel() const { return m_channel; }
    int reconnectAttemptsLeft() const { return m_budget.left(); }
    const std::string& connectionName() const { return m_settings.connectionName; }
    const ReconnectBackoff& backoff() const { return *m_backoff; }

Q_SIGNALS:
    /// A TCP attempt of the current client starts (1-based, per connect).
    void connectionAttempt(int attempt);
    /// The budget is spent; the next round starts after the delay (the drawn wait when the
    /// back-off is jittered).
    void backoffScheduled(int round, qint64 delayMs);

private:
    void onClientConnectedAndChannelCreated(int channel);
    void handleError(const support::amqp::AmqpError& error);
    QCoro::Task<> reconnect();
    void scheduleBackoff();
    void runBackoffRound();
    void makeClient();

    support::amqp::AmqpSettings m_settings;
    std::shared_ptr<ReconnectBackoff> m_backoff;
    AmqpServiceTimings m_timings;
    std::unique_ptr<support::amqp::AmqpClient> m_client;
    std::optional<int> m_channel;
    ReconnectBudget m_budget;
    Handler m_onConnected;
    Handler m_onDisconnected;
    ErrorHandler m_onError;
    Handler m_onRestart;
    QTimer m_backoffTimer;
    /// Bumped by stop() and by every new client, so waits started before see they are stale.
    quint64 m_generation = 0;
    bool m_reconnecting = false;
    /// Set by stop(), cleared by connect(): errors then start no reconnection.
    bool m_stopped = false;
};

}  // namespace vitrel::app::services
