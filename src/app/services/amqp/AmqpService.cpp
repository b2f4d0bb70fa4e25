/*
 * Holds one AMQP connection open by feeding every outcome into two paths. A successful connect()
 * stores the channel, refills the budget and runs the connected handler, while a failure or a
 * client error signal goes through handleError() to reconnect(), which either retries with the
 * same client or hands over to the back-off timer. Coroutines suspended across these steps compare
 * m_generation with the value they started with, so stop() or a new client silently ends them. The
 * restart handler, if set, takes over when the timer fires.
 */
#include "app/services/amqp/AmqpService.h"

#include <QCoro/QCoroTimer>

#include "app/services/amqp/ConnectionNames.h"
#include "support/amqp/AmqpClient.h"
#include "support/logging/Log.h"

namespace vitrel::app::services {

namespace {

using support::amqp::AmqpClient;
using support::amqp::AmqpError;
using support::amqp::AmqpException;
using support::logging::logI;
using support::logging::TaggedLogger;

constexpr const char* kTag = "AMQP";

}  // namespace

AmqpService::AmqpService(support::amqp::AmqpSettings settings,
                         std::shared_ptr<ReconnectBackoff> backoff, AmqpServiceTimings timings,
                         QObject* parent)
    : QObject(parent),
      m_settings(std::move(settings)),
      m_backoff(backoff ? std::move(backoff) : std::make_shared<ReconnectBackoff>()),
      m_timings(timings) {
    // Done once here, so each client this manager later builds connects under the same unique
    // name.
    m_settings.connectionName = ConnectionNames::unique(m_settings.connectionName);
    m_backoffTimer.setSingleShot(true);
    QObject::connect(&m_backoffTimer, &QTimer::timeout, this, [this] { runBackoffRound(); });
    makeClient();
}

// Defined here because the header only forward-declares AmqpClient, and unique_ptr needs the full
// type to delete it.
AmqpService::~AmqpService() = default;

void AmqpService::makeClient() {
    ++m_generation;
    m_channel.reset();
    m_client = std::make_unique<AmqpClient>(m_settings);
    QObject::connect(m_client.get(), &AmqpClient::error, this, &AmqpService::handleError);
    QObject::connect(m_client.get(), &AmqpClient::connectionAttempt, this,
                     &AmqpService::connectionAttempt);
}

QCoro::Task<> AmqpService::connect() {
    m_stopped = false;
    QPointer<AmqpService> self(this);
    const quint64 generation = m_generation;
    // The error is kept and handled after the stale check, so a result that arrives after stop()
    // reaches no handler.
    std::optional<AmqpError> failure;
    int channel = 0;
    try {
        channel = co_await m_client->connect();
    } catch (const AmqpException& e) {
        failure = e.error();
    }
    // Stopped, restarted or destroyed meanwhile: this result belongs to nobody.
    if (!self || generation != m_generation) co_return;
    if (failure) {
        handleError(*failure);
    } else {
        onClientConnectedAndChannelCreated(channel);
    }
}

QCoro::Task<> AmqpService::stop() {
    m_stopped = true;
    ++m_generation;
    m_backoffTimer.stop();
    // A reconnect() suspended at this point returns on the changed generation without clearing the
    // flag, so it is cleared here; otherwise later errors would never start a cycle.
    m_reconnecting = false;
    m_channel.reset();
    QPointer<AmqpClient> client = m_client.get();
    // A stopped manager does not wait for a connect still in progress.
    client->cancelConnect();
    try {
        co_await client->close();
    } catch (const AmqpException&) {
        // Closing ends in the closed state whatever happened on the way.
    }
}

void AmqpService::onClientConnectedAndChannelCreated(int channel) {
    m_channel = channel;
    m_budget.restore();
    m_backoff->reset();
    TaggedLogger::info(kTag, "AMQP client Connected");
    if (m_onConnected) {
        // Runs from a copy, since the handler may destroy this manager and with it the stored
        // function.
        const Handler handler = m_onConnected;
        handler();
    }
}

void AmqpService::handleError(const AmqpError& error) {
    TaggedLogger::info(kTag, " [*] Exception " + error.toString());
    QPointer<AmqpService> self(this);
    if (m_onError) {
        const ErrorHandler handler = m_onError;
        handler(error);
        if (!self) return;
    }
    // A stopped manager stays stopped until connect() is called again.
    if (error.isConnectionLevel() && !m_stopped) reconnect();
}

QCoro::Task<> AmqpService::reconnect() {
    // One cycle at a time: errors reported while it runs are only handed to the error handler.
    if (m_reconnecting || m_backoffTimer.isActive()) co_return;
    // With the budget of 5, four errors in a row pass here and the fifth goes to the back-off.
    if (!m_budget.spend()) {
        scheduleBackoff();
        co_return;
    }
    m_reconnecting = true;
    QPointer<AmqpService> self(this);
    const quint64 generation = m_generation;
    try {
        co_await m_client->close();
    } catch (const AmqpException&) {
    }
    if (!self || generation != m_generation) co_return;
    m_channel.reset();
    if (m_onDisconnected) {
        const Handler handler = m_onDisconnected;
        handler();
        if (!self || generation != m_generation) co_return;
    }
    co_await QCoro::sleepFor(m_backoff->wait(m_timings.reconnectDelay));
    if (!self || generation != m_generation) co_return;
    // Cleared before connecting: if that connect fails, handleError() calls reconnect() again,
    // which would return at once while the flag is set.
    m_reconnecting = false;
    co_await connect();
}

void AmqpService::scheduleBackoff() {
    const std::chrono::milliseconds scheduled = m_backoff->next();
    // With a random source each wait() call is a new draw, so this one value serves the log, the
    // timer and the signal.
    const std::chrono::milliseconds delay = m_backoff->wait(scheduled);
    const int round = m_backoff->rounds();
    std::string line = "AMQP reconnect budget spent; recovery round " + std::to_string(round) +
                       " in " + std::to_string(scheduled.count()) + " ms";
    if (m_backoff->jittered())
        line += " at most (jitter: " + std::to_string(delay.count()) + " ms)";
    logI(line);
    // Even a zero delay fires from the event loop, so the client is not replaced inside its own
    // error signal.
    m_backoffTimer.start(delay);
    Q_EMIT backoffScheduled(round, delay.count());
}

void AmqpService::runBackoffRound() {
    logI("AMQP recovery round " + std::to_string(m_backoff->rounds()) + ": connecting afresh to " +
         m_settings.host + ":" + std::to_string(m_settings.port));
    if (m_onRestart) {
        // The handler usually destroys this manager, so it runs from the event loop, outside
        // any of this object's own calls.
        QTimer::singleShot(0, [self = QPointer<AmqpService>(this), generation = m_generation,
                               handler = m_onRestart] {
            if (self && self->m_generation == generation) handler();
        });
        return;
    }
    // The back-off is not reset here, only the budget, so if this round fails too the next
    // scheduled delay is longer.
    makeClient();
    m_budget.restore();
    connect();
}

}  // namespace vitrel::app::services
