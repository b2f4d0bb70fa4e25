/*
 * Serves one job queue with one coroutine: addDisplay, publish and the probe timer put jobs in
 * through enqueue, drain takes them out one by one, run retries a failed one and runOnce talks to
 * the broker. The jobs share one channel; m_channel at -1 means that the next job must connect for
 * a new one. m_displays remembers whose exchange was found, and a false entry keeps the timer
 * probing. The publisher can be destroyed during a wait on the broker, which is why drain, run and
 * runOnce hold a QPointer and test it before they go on.
 */
#include "pos-sim/PosPublisher.h"

#include <QLoggingCategory>

#include "pos-sim/PosMessages.h"
#include "support/amqp/AmqpClient.h"
#include "support/amqp/AmqpError.h"

Q_LOGGING_CATEGORY(lcPublisher, "vitrel.possim.amqp")

namespace vitrel::tools::possim {

using support::amqp::AmqpClient;
using support::amqp::AmqpError;
using support::amqp::AmqpErrorKind;
using support::amqp::AmqpException;
using support::amqp::ExchangeDeclaration;

namespace {

// A failed passive declare costs the channel; a new one is opened for the next operation.
// Channels whose loss is reported late may stay open on the client's side, so the connection
// is renewed now and then to keep their number bounded.
constexpr int kChannelsPerConnection = 200;

bool isChannelLevel(AmqpErrorKind kind) {
    return kind == AmqpErrorKind::ExchangeNotFound || kind == AmqpErrorKind::QueueNotFound ||
           kind == AmqpErrorKind::ChannelError;
}

}  // namespace

PosPublisher::PosPublisher(support::amqp::AmqpSettings settings, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)) {
    // The probe timer retries; one TCP attempt per operation keeps the queue moving.
    m_settings.connectionAttempts = 1;
    m_settings.connectionName = "vitrel-pos-sim";
    m_client = new AmqpClient(m_settings, this);
    connect(m_client, &AmqpClient::error, this, &PosPublisher::onClientError);
    m_probeTimer.setInterval(kProbeIntervalMs);
    connect(&m_probeTimer, &QTimer::timeout, this, &PosPublisher::probeWaiting);
}

PosPublisher::~PosPublisher() {
    // Set before the client goes, so that a coroutine resumed by its deletion ends instead of
    // trying again.
    m_stopping = true;
    m_probeTimer.stop();
    delete m_client.data();
}

void PosPublisher::addDisplay(const QString& terminalId) {
    // A display known from before goes back to false, so finding its exchange emits displayReady
    // once more; the probe queued here spares it the wait for the first timer tick.
    m_displays[terminalId] = false;
    enqueue({Job::Kind::Probe, terminalId, {}});
    if (!m_probeTimer.isActive()) m_probeTimer.start();
}

bool PosPublisher::isReady(const QString& terminalId) const {
    const auto it = m_displays.find(terminalId);
    return it != m_displays.end() && it->second;
}

QStringList PosPublisher::readyDisplays() const {
    QStringList ready;
    for (const auto& [id, isReady] : m_displays) {
        if (isReady) ready.append(id);
    }
    return ready;
}

void PosPublisher::publish(const QString& terminalId, QByteArray body) {
    enqueue({Job::Kind::Publish, terminalId, std::move(body)});
}

void PosPublisher::probeWaiting() {
    bool waiting = false;
    for (const auto& [id, ready] : m_displays) {
        if (ready) continue;
        waiting = true;
        // One waiting probe per display is enough; without this check a slow broker would gather
        // another one with each tick. The job being run has left the queue and is not counted.
        const bool queued = std::any_of(m_jobs.begin(), m_jobs.end(), [&id](const Job& job) {
            return job.kind == Job::Kind::Probe && job.terminalId == id;
        });
        if (!queued) enqueue({Job::Kind::Probe, id, {}});
    }
    if (!waiting) m_probeTimer.stop();
}

void PosPublisher::enqueue(Job job) {
    m_jobs.push_back(std::move(job));
    // drain runs at once up to its first real wait, and a job added after that is picked up by the
    // loop already running, so two jobs never use the channel together.
    if (!m_draining) drain();
}

QCoro::Task<> PosPublisher::drain() {
    m_draining = true;
    QPointer<PosPublisher> self(this);
    while (!m_jobs.empty()) {
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        const bool reached = co_await run(std::move(job));
        if (!self || m_stopping) co_return;
        if (!reached) {
            // The broker is away: messages queued for it now would be stale when it is back.
            const auto dropped = std::count_if(m_jobs.begin(), m_jobs.end(), [](const Job& j) {
                return j.kind == Job::Kind::Publish;
            });
            if (dropped > 0) qCWarning(lcPublisher) << "dropped" << dropped << "messages";
            // Probes are cleared as well; the timer queues them again for displays still marked
            // false.
            m_jobs.clear();
            if (!m_displays.empty() && !m_probeTimer.isActive()) m_probeTimer.start();
        }
    }
    m_draining = false;
}

QCoro::Task<bool> PosPublisher::run(Job job) {
    QPointer<AmqpClient> client = m_client;
    // A channel that the broker closed in the meantime fails the first try; the second one runs
    // on a fresh channel.
    for (int attempt = 1;; ++attempt) {
        if (!client || m_stopping) co_return false;
        try {
            // runOnce gets a copy, so the body is still whole for the second try.
            co_return co_await runOnce(job);
        } catch (const AmqpException& e) {
            if (!client || m_stopping) co_return false;
            m_channel = -1;
            if (!client->isConnected() || attempt == 2) {
                reportFailure(QString::fromStdString(e.error().toString()));
                // A job that failed twice on a live connection is given up alone; without a
                // connection the false makes drain clear the queue.
                co_return client->isConnected();
            }
        }
    }
}

QCoro::Task<bool> PosPublisher::runOnce(Job job) {
    QPointer<AmqpClient> client = m_client;
    const QString exchange = displayExchange(job.terminalId);
    if (m_channel < 0 || !client->isConnected()) {
        // With 200 channels opened, the next job that needs one closes the connection first; the
        // count then starts again at 0 and is 1 after the connect.
        if (client->isConnected() && m_channelsOpened >= kChannelsPerConnection) {
            co_await client->close();
            if (!client || m_stopping) co_return false;
        }
        if (!client->isConnected()) m_channelsOpened = 0;
        m_channel = co_await client->connect();
        if (!client || m_stopping) co_return false;
        ++m_channelsOpened;
        if (!m_lastFailure.isEmpty()) qCInfo(lcPublisher) << "broker reached again";
        m_lastFailure.clear();
    }
    const bool exists = co_await exchangeExists(job.terminalId);
    if (!client || m_stopping) co_return false;
    if (job.kind == Job::Kind::Probe) {
        if (exists && !m_displays[job.terminalId]) {
            m_displays[job.terminalId] = true;
            qCInfo(lcPublisher).noquote() << "exchange" << exchange << "is declared";
            Q_EMIT displayReady(job.terminalId);
        }
        co_return true;
    }
    if (!exists) {
        if (m_displays[job.terminalId]) {
            qCInfo(lcPublisher).noquote() << "exchange" << exchange << "is gone; waiting";
        }
        // Also creates the entry for an id that was never added, which is then probed like the
        // others.
        m_displays[job.terminalId] = false;
        if (!m_probeTimer.isActive()) m_probeTimer.start();
        qCInfo(lcPublisher).noquote() << "message for" << job.terminalId << "dropped";
        co_return true;
    }
    const std::string name = exchange.toStdString();
    co_await client->publish(m_channel, name, name, std::move(job.body));
    if (!client || m_stopping) co_return false;
    ++m_published;
    Q_EMIT messagePublished(job.terminalId);
    co_return true;
}

QCoro::Task<bool> PosPublisher::exchangeExists(QString terminalId) {
    ExchangeDeclaration declaration;
    declaration.name = displayExchange(terminalId).toStdString();
    // Passive asks whether the exchange exists without creating it; a refusal arrives as an error
    // that closes the channel.
    declaration.passive = true;
    declaration.durable = true;
    declaration.autoDelete = true;
    try {
        co_await m_client->declareExchange(m_channel, declaration);
        co_return true;
    } catch (const AmqpException& e) {
        // Other failures go on to run, which decides about a second try; a channel-level one
        // counts as "no exchange".
        if (!isChannelLevel(e.error().kind)) throw;
    }
    m_channel = -1;
    co_return false;
}

void PosPublisher::onClientError(const AmqpError& error) {
    if (isChannelLevel(error.kind)) {
        // Also the late report of a refused publish: the channel in use is closed.
        m_channel = -1;
        qCDebug(lcPublisher) << "channel closed:" << QString::fromStdString(error.toString());
        return;
    }
    m_channel = -1;
    reportFailure(QString::fromStdString(error.toString()));
}

void PosPublisher::reportFailure(const QString& text) {
    // A broker that stays away would otherwise fill the log once a second.
    if (text == m_lastFailure) return;
    // Kept until a connect succeeds, so the same failure is logged again when it returns after a
    // recovery.
    m_lastFailure = text;
    qCWarning(lcPublisher).noquote() << "broker:" << text;
}

}  // namespace vitrel::tools::possim
