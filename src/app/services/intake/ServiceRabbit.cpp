/*
 * Runs the intake from a broker account to the current context. A start replaces the manager,
 * installs its handlers, connects and waits on a gate; the connection report triggers the set-up,
 * which opens that gate or, when no start is waiting, asks for the context again. A disconnect or
 * an error fails the waiting start. Stops, connection reports, disconnects and connection-level
 * errors advance one epoch counter, which cancels set-ups still in their delay. Members are used
 * after a wait only once a QPointer shows that the service still exists.
 */
#include "app/services/intake/ServiceRabbit.h"

#include <QHashFunctions>
#include <QTimer>
#include <exception>
#include <stdexcept>

#include <QCoro/QCoroTimer>

#include "app/models/queue/RabbitMessage.h"
#include "app/services/amqp/ReconnectBackoff.h"
#include "app/services/intake/ListenGate.h"
#include "app/services/intake/ServiceAppContext.h"
#include "app/services/link/ServicePayloads.h"
#include "app/services/link/ServiceTerminals.h"
#include "support/amqp/AmqpClient.h"
#include "support/amqp/AmqpError.h"
#include "support/format/Json.h"
#include "support/logging/ExceptionText.h"
#include "support/logging/Log.h"
#include "support/rest/FailureReporter.h"
#include "support/rest/Masking.h"

namespace vitrel::app::services {

using namespace support::logging;
using models::RabbitMessage;
using support::amqp::AmqpClient;
using support::amqp::AmqpError;
using support::amqp::AmqpErrorKind;
using support::amqp::AmqpException;
using support::format::Json;

namespace {

constexpr const char* kDisconnected = "Disconnected from AMQP server.";
constexpr const char* kStopped = "Listening stopped.";
constexpr const char* kReplaced = "Listening was started again.";

std::exception_ptr failure(const char* text) {
    return std::make_exception_ptr(std::runtime_error(text));
}

// A stable per-object number for log lines, of the size of a 30-bit hash code.
std::string hashText(std::size_t hash) {
    return std::to_string(hash & 0x3fffffffU);
}

// Ends an old manager: its handlers go first, so nothing it still reports reaches the intake.
QCoro::Task<> retire(std::unique_ptr<AmqpService> manager) {
    // Ownership moves to a guarded pointer, so a manager deleted elsewhere during the stop is not
    // deleted a second time.
    QPointer<AmqpService> old = manager.release();
    old->setConnectedHandler({});
    old->setDisconnectedHandler({});
    old->setErrorHandler({});
    old->setRestartHandler({});
    co_await old->stop();
    if (old) old->deleteLater();
}

}  // namespace

// One back-off object is shared with each manager created here, so replacing a manager does not
// replace the back-off.
ServiceRabbit::ServiceRabbit(Collaborators collaborators, ServiceRabbitTimings timings,
                             QObject* parent)
    : QObject(parent),
      m_with(std::move(collaborators)),
      m_timings(timings),
      m_backoff(std::make_shared<ReconnectBackoff>(timings.backoffInitial, timings.backoffMaximum,
                                                   ReconnectBackoff::processRandom())) {}

ServiceRabbit::~ServiceRabbit() {
    // The gate resumes the waiting start from the event loop, after this object is gone; that
    // start therefore touches no member once its wait ends.
    failPendingStart(failure(kStopped));
}

support::amqp::AmqpSettings ServiceRabbit::settingsFor(const models::RabbitMQConfig& config) {
    support::amqp::AmqpSettings settings;
    settings.host = config.host();
    settings.port = support::amqp::AmqpSettings::parsePort(config.port());
    // The port decides only when the account says nothing: an explicit false stays without TLS
    // even on the TLS port.
    settings.tls = config.tls().value_or(settings.port == support::amqp::AmqpSettings::kTlsPort);
    settings.vhost = config.vhost();
    settings.user = config.user();
    settings.password = config.password();
    settings.connectionName = kComponentKey;
    return settings;
}

std::string ServiceRabbit::exchangeName(const std::string& terminalId) {
    return terminalId + "-" + kComponentKey;
}

QCoro::Task<> ServiceRabbit::startListen(models::RabbitMQConfig config) {
    QPointer<ServiceRabbit> self(this);
    co_await stopListen();
    if (!self) throw std::runtime_error(kStopped);

    support::amqp::AmqpSettings settings = settingsFor(config);
    settings.attemptInterval = m_timings.attemptInterval;
    if (m_backoff->jittered())
        settings.attemptWait = ReconnectBackoff::attemptWaits(m_timings.attemptInterval,
                                                              ReconnectBackoff::processRandom());
    settings.caFile = m_with.brokerCaFile;
    m_config = std::move(config);
    // A new start (a new pairing or a new connect reply): times of earlier contexts say nothing.
    m_lastCreatedAt.reset();
    // Another start may have come in while this one waited for the stop.
    failPendingStart(failure(kReplaced));
    // The task runs at once up to its first wait, so the old handlers are cleared before the new
    // manager exists; the rest of the stop goes on in the background.
    if (m_manager) retire(std::move(m_manager));
    m_manager = std::make_unique<AmqpService>(settings, m_backoff, m_timings.manager);
    QPointer<AmqpService> manager = m_manager.get();
    QObject::connect(manager->client(), &AmqpClient::message, this,
                     [this](const QByteArray& body) { onMessage(body); });
    // The set-up carries the epoch of its own report. If the report makes it 5 and a disconnect
    // during the delay makes it 6, the set-up finds 5 != 6 and ends.
    manager->setConnectedHandler([this, manager] { runSetup(manager, ++m_epoch); });
    manager->setDisconnectedHandler([this] {
        ++m_epoch;
        onDisconnected();
        failPendingStart(failure(kDisconnected));
    });
    manager->setErrorHandler([this](const AmqpError& error) {
        // An error below connection level leaves the epoch alone, so a set-up waiting on the still
        // open connection may run; the waiting start fails in both cases.
        if (error.isConnectionLevel()) ++m_epoch;
        onError(error);
        failPendingStart(std::make_exception_ptr(AmqpException(error)));
    });
    manager->setRestartHandler([this] { restartListen(); });

    // The gate must be in place before the connect, or an early report would find no start to
    // settle. The outcome reaches the caller through the gate, not through the connect call.
    auto gate = std::make_shared<ListenGate>();
    m_pendingStart = gate;
    manager->connect();
    co_await gate->wait();
}

QCoro::Task<> ServiceRabbit::stopListen() {
    // The waiting start fails first, so it ends with the stop's own text and not with the
    // disconnect that stopping may report.
    failPendingStart(failure(kStopped));
    m_connected = false;
    ++m_epoch;  // a set-up still waiting for its delay must not run any more
    if (!m_manager) co_return;
    // Also stops a pending reconnection, so a stopped intake does not come back by itself.
    co_await m_manager->stop();
}

void ServiceRabbit::onDispose() {
    // The coroutine runs at once up to its first wait, so the pending start has failed and the
    // epoch has moved on before this returns.
    stopListen();
}

QCoro::Task<> ServiceRabbit::shutdown() {
    QPointer<ServiceRabbit> self(this);
    co_await stopListen();
    // The manager is destroyed only after its stop has completed, and only if the service survived
    // the wait.
    if (self) m_manager.reset();
}

QCoro::Task<> ServiceRabbit::runSetup(QPointer<AmqpService> manager, std::uint64_t epoch) {
    QPointer<ServiceRabbit> self(this);
    co_await QCoro::sleepFor(m_timings.setupDelay);
    // A newer connection report, a stop or a new manager makes this set-up pointless.
    if (!self || !manager || manager != m_manager.get() || epoch != m_epoch) co_return;
    if (!manager->client() || !manager->client()->isConnected()) co_return;
    std::exception_ptr error;
    try {
        co_await onConnected();
    } catch (...) {
        error = std::current_exception();
    }
    // The outcome counts only for the manager the set-up ran on; a start made meanwhile has its
    // own gate, which this result must not settle.
    if (!self || manager != m_manager.get()) co_return;
    if (error) {
        failPendingStart(error);
    } else if (m_pendingStart) {
        // The member is emptied before the gate opens, so the next set-up on this manager finds no
        // pending start and subscribes again instead.
        std::exchange(m_pendingStart, nullptr)->open();
    } else {
        resubscribe();
    }
}

void ServiceRabbit::resubscribe() {
    logI("Queue set up again: asking the POS terminal for the current context");
    if (m_with.resubscribe) {
        m_with.resubscribe();
    } else if (m_with.terminals) {
        m_with.terminals->resubscribe();
    }
}

// Runs from the manager's restart handler with nobody awaiting it, so a failure is logged here and
// goes no further.
QCoro::Task<> ServiceRabbit::restartListen() {
    if (!m_config) co_return;
    const models::RabbitMQConfig config = *m_config;
    QPointer<ServiceRabbit> self(this);
    try {
        co_await startListen(config);
        logI("Listening again after the recovery of the connection");
        // The set-up completed the start made above and so did not subscribe; with no outside
        // caller to do it, the restart has to.
        if (self) resubscribe();
    } catch (const std::exception& e) {
        logE("Listening did not start again", std::string(e.what()));
    }
}

void ServiceRabbit::failPendingStart(std::exception_ptr error) {
    // Does nothing without a waiting start, so handlers may call it on each report.
    if (m_pendingStart) std::exchange(m_pendingStart, nullptr)->fail(std::move(error));
}

std::string ServiceRabbit::clientHash() const {
    if (!m_manager || !m_manager->client()) return "null";
    return hashText(qHash(reinterpret_cast<quintptr>(m_manager->client())));
}

std::string ServiceRabbit::channelHash(std::optional<int> channel) const {
    if (!channel || !m_manager) return "null";
    const std::size_t client = qHash(reinterpret_cast<quintptr>(m_manager->client()));
    // Mixes the channel number into the client's hash, so that the same channel number on a new
    // client normally shows as another value in the log.
    return hashText(client ^ (static_cast<std::size_t>(*channel) * 0x9e3779b9U));
}

// Declares, binds and consumes in that order, because each step needs the result of the one
// before. The client and the service are checked after each wait, since either may go away during
// it.
QCoro::Task<> ServiceRabbit::onConnected() {
    QPointer<ServiceRabbit> self(this);
    if (!m_manager) throw std::logic_error("No connection manager");
    QPointer<AmqpClient> client = m_manager->client();
    std::optional<int> channel = m_manager->channel();
    logI("Connected to AMQP server. client: " + clientHash() +
         ", channel: " + channelHash(channel));
    m_connected = true;

    // Throws unless this service and its client are still there after a wait.
    const auto check = [&] {
        if (!self) throw std::runtime_error(kStopped);
        if (!client) throw AmqpException(AmqpError(AmqpErrorKind::Closed, "The client was closed"));
    };
    try {
        // Read on each set-up, so a changed terminal id takes effect with the next connection.
        const std::string name = exchangeName(m_with.terminals->terminalId());
        if (!channel) {
            logI("Missing channel");
            // Opening a channel on a client that lost its connection would connect it again
            // behind the manager's back; the manager's reconnection takes care of that.
            if (!client->isConnected())
                throw AmqpException(AmqpError(AmqpErrorKind::LostConnection, "Not connected"));
            channel = co_await client->connect();
            check();
            logI("onChannel " + channelHash(channel));
        }
        const std::string channelText = channelHash(channel);

        // An auto-delete exchange goes away when its last queue is unbound, durable or not, so it
        // is declared again on each set-up.
        const support::amqp::ExchangeDeclaration exchange(name, "direct",
                                                          {.durable = true, .autoDelete = true});
        co_await client->declareExchange(*channel, exchange);
        check();
        logI("onExchange Channel " + channelText + " name " + name);

        const support::amqp::QueueDeclaration privateQueue("", {.exclusive = true});
        const std::string queue = co_await client->declareQueue(*channel, privateQueue);
        check();
        // The name serves as both exchange and routing key; a direct exchange delivers only
        // messages whose key equals the binding's.
        co_await client->bind(*channel, queue, name, name);
        check();
        // Without acknowledgements the broker counts a message as done once sent, so one that
        // fails in onMessage is not delivered again.
        const support::amqp::ConsumeOptions consume("", {.noAck = true});
        co_await client->consume(*channel, queue, consume);
        check();
        logI("onConsumer Channel " + channelText + " queue " + queue);
        Q_EMIT listening(QString::fromStdString(queue));
    } catch (const std::exception& e) {
        logE("Error: " + std::string(e.what()));
        // Passed on so that runSetup can fail the waiting start with the original error.
        throw;
    }
}

void ServiceRabbit::onDisconnected() {
    // The manager can be absent here, as before the first start; the log then shows null for
    // client and channel.
    const std::optional<int> channel = m_manager ? m_manager->channel() : std::nullopt;
    logI("Disconnected from AMQP server. client: " + clientHash() +
         ", channel: " + channelHash(channel));
    m_connected = false;
}

void ServiceRabbit::onError(const AmqpError& error) {
    const std::optional<int> channel = m_manager ? m_manager->channel() : std::nullopt;
    logE("An error occurred: " + error.toString() + " client: " + clientHash() +
         ", channel: " + channelHash(channel));
    m_connected = false;
}

void ServiceRabbit::onMessage(const QByteArray& body) {
    // Checked before any copy or decoding, so an oversized body costs only a counter and a log
    // line. A body of exactly the limit is still taken.
    if (body.size() > kMaxBodyBytes) {
        ++m_oversizedDropped;
        support::logging::log(support::logging::Level::Warning,
                              "[ServiceRabbit.onMessage] Dropped a message of " +
                                  std::to_string(body.size()) + " bytes (limit " +
                                  std::to_string(kMaxBodyBytes) +
                                  "), dropped so far: " + std::to_string(m_oversizedDropped));
        return;
    }
    const std::string_view raw(body.constData(), static_cast<std::size_t>(body.size()));
    std::optional<RabbitMessage> message;
    std::exception_ptr error;
    try {
        message = RabbitMessage::fromJsonText(raw);
    } catch (...) {
        error = std::current_exception();
    }
    // Configuration updates carry the settings PIN, and a body that does not decode may be one:
    // both are masked as a whole here. Every line, context updates included, passes the
    // logger's masking too (guests' phone and card numbers, surnames, QR data).
    const std::string shown = !message || message->isConfigUpdate()
                                  ? support::rest::Masking::text(std::string(raw))
                                  : std::string(raw);
    logD("Received " + shown);

    if (!error) {
        try {
            const models::CreateTaskData* task = message->task();
            const models::UpdateConfigData* update = message->configUpdate();
            // Both stay empty for a message that is neither a task nor a configuration update, and
            // the match below then drops it.
            std::string addressedId;
            std::string addressedKey;
            if (task) {
                addressedId = task->terminalId();
                addressedKey = task->componentKey();
            } else if (update) {
                addressedId = update->terminalId();
                addressedKey = update->key();
            }
            const auto& terminals = m_with.terminals;
            // An empty own id (terminal link not initialised) matches nothing.
            if (terminals->terminalId().empty() || addressedId != terminals->terminalId() ||
                addressedKey != kComponentKey) {
                logT("Ignore message - mismatch terminalId or key");
                return;
            }
            // Handled before the pairing check: a configuration update needs only this display's
            // id and key, so it also works without a paired POS terminal.
            if (update) {
                terminals->updateConfig(update->data());
                return;
            }
            if (!message->isGsUpdateContext()) return;

            // The task cannot be null here: updates have returned, and a message with neither part
            // has failed the key match.
            const models::AppContext& context = task->payload();
            const auto& pairing = m_with.payloads->data();
            if (!pairing || !context.terminalId() ||
                *context.terminalId() != pairing->terminalId()) {
                logI("Ignore message from other terminal. messageTerminalId[" +
                     context.terminalId().value_or("null") + "] payloadTerminalId[" +
                     (pairing ? pairing->terminalId() : std::string("null")) + "]");
                return;
            }
            const auto& createdAt = task->createdAt();
            // Times from different POS terminals are not comparable, so the first context of a
            // newly paired one passes whatever its time.
            if (m_lastCreatedFor != pairing->terminalId()) m_lastCreatedAt.reset();
            // Only a strictly older time is dropped. After a context of 10:00:05, one of 10:00:04
            // is ignored, while another of 10:00:05 or one without a time is accepted.
            if (m_lastCreatedAt && createdAt && createdAt->isBefore(*m_lastCreatedAt)) {
                logI("Ignore old message. prevCreatedAt[" + m_lastCreatedAt->toIsoString() +
                     "] newCreatedAt[" + createdAt->toIsoString() + "]");
                return;
            }
            // An update without a time turns the check off for the next one.
            m_lastCreatedAt = createdAt;
            m_lastCreatedFor = pairing->terminalId();
            const auto latest = models::IsoDateTime::Instant(
                std::chrono::time_point_cast<std::chrono::microseconds>(
                    (m_with.now ? m_with.now() : std::chrono::system_clock::now()) +
                    kCreatedAtAhead));
            // Caps only the remembered time; the context itself is still accepted. With the local
            // clock at 12:00, a context stamped 12:30 is remembered as 12:02, so one stamped 12:03
            // passes and one stamped 12:01 is dropped.
            if (m_lastCreatedAt && latest < m_lastCreatedAt->instant()) {
                logI("Context created ahead of the local clock [" + m_lastCreatedAt->toIsoString() +
                     "]; later ones are checked against now + " +
                     std::to_string(kCreatedAtAhead.count()) + " min");
                m_lastCreatedAt = models::IsoDateTime::fromInstant(latest);
            }
            // Replaces the current context and posts the change event, so an exception from either
            // is caught below like a decoding error.
            m_with.context->setContext(context);
            return;
        } catch (...) {
            error = std::current_exception();
        }
    }
    // Decoding errors and errors from handling a decoded message both end here, logged with the
    // masked text where masking applied.
    logE("Failed decode payload [" + shown + "]", support::logging::describeException(error));
    support::rest::reportException(error);
}

}  // namespace vitrel::app::services
