#include "support/amqp/AmqpClient.h"

#include <QTimer>
#include <atomic>
#include <optional>
#include <utility>

#include "support/amqp/AmqpInterrupt.h"
#include "support/amqp/AmqpWorker.h"

namespace vitrel::support::amqp {

struct AmqpClient::Pending {
    std::coroutine_handle<> waiter;
    std::optional<AmqpOutcome> outcome;
};

/// Suspends until the worker's outcome for one operation has arrived.
class AmqpClient::ResultAwaiter {
public:
    explicit ResultAwaiter(std::shared_ptr<Pending> pending) : m_pending(std::move(pending)) {}
    bool await_ready() const noexcept { return m_pending->outcome.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { m_pending->waiter = waiter; }
    AmqpOutcome await_resume() { return std::move(*m_pending->outcome); }

private:
    std::shared_ptr<Pending> m_pending;
};

namespace {

// After a cut the worker is back from the library within milliseconds; one that is not within
// this time is stuck where a cut cannot reach (a name lookup, a TCP connect).
constexpr std::chrono::milliseconds kAnswerAfterCut{250};

AmqpCommand command(AmqpCommand::Type type, int channel = 0) {
    AmqpCommand c;
    c.type = type;
    c.channel = channel;
    return c;
}

void throwOnFailure(const AmqpOutcome& outcome) {
    if (!outcome.ok) throw AmqpException(outcome.error);
}

}  // namespace

AmqpClient::AmqpClient(AmqpSettings settings, QObject* parent)
    : QObject(parent),
      m_settings(std::move(settings)),
      m_interrupt(std::make_shared<AmqpInterrupt>()) {
    qRegisterMetaType<AmqpError>();
    qRegisterMetaType<AmqpOutcome>();
    m_thread = new QThread;
    m_worker = new AmqpWorker(m_settings, m_interrupt);
    m_worker->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    QObject::connect(m_worker, &AmqpWorker::finished, this, &AmqpClient::onFinished,
                     Qt::QueuedConnection);
    QObject::connect(m_worker, &AmqpWorker::connectionAttempt, this, &AmqpClient::connectionAttempt,
                     Qt::QueuedConnection);
    QObject::connect(m_worker, &AmqpWorker::connectionOpened, this, &AmqpClient::onConnectionOpened,
                     Qt::QueuedConnection);
    QObject::connect(m_worker, &AmqpWorker::connectionEnded, this, &AmqpClient::onConnectionEnded,
                     Qt::QueuedConnection);
    QObject::connect(m_worker, &AmqpWorker::message, this, &AmqpClient::message,
                     Qt::QueuedConnection);
    QObject::connect(m_worker, &AmqpWorker::asyncError, this, &AmqpClient::error,
                     Qt::QueuedConnection);
    m_thread->setObjectName(QStringLiteral("amqp"));
    m_thread->start();
}

AmqpClient::~AmqpClient() {
    QMetaObject::invokeMethod(m_worker, &AmqpWorker::shutdownAndQuit, Qt::QueuedConnection);
    // Without an open connection the worker can only be busy with a connect: cut it at once.
    if (!m_connected) m_interrupt->cut();
    if (!m_connected && !m_connects.empty()) {
        // A connect is under way: the worker may sit in a name lookup or a TCP connect, which
        // no cut reaches (a lookup has no bound of its own). The UI thread does not wait for
        // it: the thread is retired and ends by itself, its results going nowhere.
        retireThread();
    } else if (!m_thread->wait(QDeadlineTimer(m_settings.closeGrace))) {
        m_interrupt->cut();
        if (!m_thread->wait(QDeadlineTimer(kAnswerAfterCut))) {
            // Stuck where a cut cannot reach. Its results go nowhere (this object's connections
            // end with it); the thread ends by itself when the library call returns.
            retireThread();
        }
    }
    delete m_thread;
    // Results still on their way were dropped with this object: fail those operations, later,
    // so that no caller runs inside this destructor.
    abandonPending("The client was destroyed");
}

void AmqpClient::retireThread() {
    QThread* thread = std::exchange(m_thread, nullptr);
    retiredThreads().fetch_add(1);
    // Runs once, on this (the owning) thread.
    auto released = std::make_shared<bool>(false);
    const auto release = [thread, released] {
        if (std::exchange(*released, true)) return;
        retiredThreads().fetch_sub(1);
        thread->deleteLater();
    };
    QObject::connect(thread, &QThread::finished, thread, release);
    // It may have ended before the connection was made: its signal is gone then.
    if (thread->isFinished()) release();
}

std::atomic<int>& AmqpClient::retiredThreads() {
    static std::atomic<int> count{0};
    return count;
}

int AmqpClient::retiredThreadsRunning() {
    return retiredThreads().load();
}

void AmqpClient::abandonPending(const char* reason) {
    for (auto& [id, pending] : std::exchange(m_pending, {})) {
        pending->outcome = AmqpOutcome::failure(AmqpError{AmqpErrorKind::Closed, reason, 0});
        if (pending->waiter) {
            QTimer::singleShot(0, [pending] { pending->waiter.resume(); });
        }
    }
}

QCoro::Task<AmqpOutcome> AmqpClient::submit(AmqpCommand command) {
    auto pending = std::make_shared<Pending>();
    const quint64 id = ++m_nextId;
    m_pending.emplace(id, pending);
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, id, command = std::move(command)] { worker->execute(id, command); },
        Qt::QueuedConnection);
    // `this` may be gone after this point.
    co_return co_await ResultAwaiter(pending);
}

void AmqpClient::onFinished(quint64 id, const AmqpOutcome& outcome) {
    m_connects.erase(id);
    const auto it = m_pending.find(id);
    if (it == m_pending.end()) return;
    const std::shared_ptr<Pending> pending = it->second;
    m_pending.erase(it);
    pending->outcome = outcome;
    // Last statement: the resumed caller may destroy this client.
    if (pending->waiter) pending->waiter.resume();
}

void AmqpClient::onConnectionOpened(int heartbeat, int frameMax) {
    m_connected = true;
    m_heartbeat = heartbeat;
    m_frameMax = frameMax;
    Q_EMIT connected();
}

void AmqpClient::onConnectionEnded() {
    m_connected = false;
    Q_EMIT closed();
}

QCoro::Task<> AmqpClient::expectDone(QCoro::Task<AmqpOutcome> outcome) {
    throwOnFailure(co_await outcome);
}

QCoro::Task<int> AmqpClient::expectNumber(QCoro::Task<AmqpOutcome> outcome) {
    const AmqpOutcome result = co_await outcome;
    throwOnFailure(result);
    co_return result.number;
}

QCoro::Task<std::string> AmqpClient::expectText(QCoro::Task<AmqpOutcome> outcome) {
    const AmqpOutcome result = co_await outcome;
    throwOnFailure(result);
    co_return result.text;
}

QCoro::Task<int> AmqpClient::connect() {
    m_interrupt->rearm();
    m_connects.insert(m_nextId + 1);  // the id submit() gives it
    return expectNumber(submit(command(AmqpCommand::Type::Connect)));
}

QCoro::Task<> AmqpClient::closeChannel(int channel) {
    return expectDone(submit(command(AmqpCommand::Type::CloseChannel, channel)));
}

QCoro::Task<> AmqpClient::declareExchange(int channel, const ExchangeDeclaration& declaration) {
    AmqpCommand c = command(AmqpCommand::Type::DeclareExchange, channel);
    c.exchange = declaration;
    return expectDone(submit(std::move(c)));
}

QCoro::Task<std::string> AmqpClient::declareQueue(int channel,
                                                  const QueueDeclaration& declaration) {
    AmqpCommand c = command(AmqpCommand::Type::DeclareQueue, channel);
    c.queue = declaration;
    return expectText(submit(std::move(c)));
}

QCoro::Task<> AmqpClient::bind(int channel, std::string queue, std::string exchange,
                               std::string routingKey) {
    AmqpCommand c = command(AmqpCommand::Type::Bind, channel);
    c.queueName = std::move(queue);
    c.exchangeName = std::move(exchange);
    c.routingKey = std::move(routingKey);
    return expectDone(submit(std::move(c)));
}

QCoro::Task<std::string> AmqpClient::consume(int channel, std::string queue,
                                             const ConsumeOptions& options) {
    AmqpCommand c = command(AmqpCommand::Type::Consume, channel);
    c.queueName = std::move(queue);
    c.consume = options;
    return expectText(submit(std::move(c)));
}

QCoro::Task<> AmqpClient::publish(int channel, std::string exchange, std::string routingKey,
                                  QByteArray body) {
    AmqpCommand c = command(AmqpCommand::Type::Publish, channel);
    c.exchangeName = std::move(exchange);
    c.routingKey = std::move(routingKey);
    c.body = std::move(body);
    return expectDone(submit(std::move(c)));
}

void AmqpClient::cancelConnect() {
    // Without an open connection the worker can only be busy with a connect.
    if (!m_connected) m_interrupt->cut();
}

QCoro::Task<> AmqpClient::close() {
    auto answered = std::make_shared<bool>(false);
    QTimer::singleShot(m_settings.closeGrace, this, [this, answered] {
        if (*answered) return;
        m_interrupt->cut();
        QTimer::singleShot(kAnswerAfterCut, this, [this, answered] {
            if (!*answered)
                abandonPending("The client was closed without an answer from its worker");
        });
    });
    const AmqpOutcome outcome = co_await submit(command(AmqpCommand::Type::Close));
    *answered = true;
    // Closing ends in the closed state whatever happened on the way.
    if (!outcome.ok && outcome.error.kind != AmqpErrorKind::Closed)
        throw AmqpException(outcome.error);
}

}  // namespace vitrel::support::amqp
