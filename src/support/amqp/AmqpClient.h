#pragma once
// An AMQP 0-9-1 client on rabbitmq-c. The socket, the heartbeats and every blocking library call
// live in one worker thread owned by the client; the object itself belongs to the thread that
// created it (the UI thread), and all its signals and operation results arrive there, queued,
// in the order the worker produced them: messages in delivery order.
//
// Operations return coroutines that throw AmqpException. They copy their arguments before
// returning, so temporaries may be passed; they are plain functions on purpose: g++ 12 copies a
// braced aggregate passed by value to a coroutine inside a co_await bit by bit, which breaks
// its strings. Errors of an operation go to its caller;
// the `error` signal carries the failures nobody awaits (lost socket, connection or channel
// closed by the broker, heartbeat time-out) and, when an awaited operation fails because the
// connection or its channel went down, that loss as well, once. Failures of connect() are only
// thrown. After a loss the client is disconnected and can be connected again by connect().
//
// Closing and destroying are bounded, whatever the broker or the network does: an open
// connection is closed politely (connection.close, then the broker's close-ok) for at most
// settings().closeGrace; then (at once for cancelConnect() and for destruction without an open
// connection) the socket is cut from the owning thread, which wakes the worker out of the
// library. A worker
// that still does not answer shortly after (a name lookup or a TCP connect, which cannot be cut)
// is no longer waited for: close() completes, and destruction leaves the thread to end by
// itself. Destruction during a connect does not wait at all: the thread is left at once. Operations
// still pending then fail with kind Closed; a caller that may outlive the client checks a QPointer
// after each co_await.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <coroutine>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <QCoro/QCoroTask>

#include "support/amqp/AmqpDeclarations.h"
#include "support/amqp/AmqpError.h"
#include "support/amqp/AmqpSettings.h"

namespace vitrel::support::amqp {

class AmqpInterrupt;
class AmqpWorker;
struct AmqpCommand;
struct AmqpOutcome;

/// AMQP connection with its channels, driven from a worker thread.
class AmqpClient : public QObject {
    Q_OBJECT
public:
    /// Creates the client; nothing touches the network before connect().
    explicit AmqpClient(AmqpSettings settings, QObject* parent = nullptr);
    ~AmqpClient() override;

    const AmqpSettings& settings() const { return m_settings; }
    /// True between a successful connect() and the loss or close of the connection.
    bool isConnected() const { return m_connected; }
    /// Values agreed with the broker at the last login (0 before).
    int heartbeatSeconds() const { return m_heartbeat; }
    int frameMax() const { return m_frameMax; }

    /// Connects when not connected (TCP, handshake, tuning, connection open; up to
    /// settings().connectionAttempts TCP attempts, attemptWait or attemptInterval apart), then
    /// opens a new channel and yields its number.
    QCoro::Task<int> connect();
    QCoro::Task<> closeChannel(int channel);
    QCoro::Task<> declareExchange(int channel, const ExchangeDeclaration& declaration);
    /// Yields the queue name, the broker's when the declaration had none.
    QCoro::Task<std::string> declareQueue(int channel, const QueueDeclaration& declaration);
    QCoro::Task<> bind(int channel, std::string queue, std::string exchange,
                       std::string routingKey);
    /// Starts a consumer; every delivery is emitted as `message`. Yields the consumer tag.
    QCoro::Task<std::string> consume(int channel, std::string queue,
                                     const ConsumeOptions& options = {});
    /// Publishes one message (content type "application/json"); completes once the broker has
    /// taken it: the channel runs in transaction mode and each message is committed. A refusal
    /// (missing exchange: ExchangeNotFound, and the channel is closed), a channel the broker
    /// closed before, a dropped or silent connection fail the publish; it never succeeds for a
    /// message the broker did not accept.
    QCoro::Task<> publish(int channel, std::string exchange, std::string routingKey,
                          QByteArray body);
    /// Closes all channels and the connection after the operations asked for before it;
    /// completes when done, within about settings().closeGrace (see the file comment). An
    /// unfinished connect() fails with kind Closed. Never reports the end of the connection as
    /// an error.
    QCoro::Task<> close();
    /// Gives up a connect() in progress at once (it fails with kind Closed), for an owner that
    /// stops and will not wait for it; nothing happens while the connection is open.
    void cancelConnect();

    /// Worker threads of destroyed clients that were left to end by themselves and still run.
    static int retiredThreadsRunning();

Q_SIGNALS:
    /// A TCP attempt of connect() starts (1-based).
    void connectionAttempt(int attempt);
    /// The connection is open (emitted before connect() yields its first channel).
    void connected();
    /// One delivery, in delivery order.
    void message(const QByteArray& body, const QString& routingKey, const QString& exchange);
    /// A failure that nobody awaits, see the file comment.
    void error(const vitrel::support::amqp::AmqpError& error);
    /// The connection ended: closed, lost or refused after it was open.
    void closed();

private:
    struct Pending;
    class ResultAwaiter;

    QCoro::Task<AmqpOutcome> submit(AmqpCommand command);
    static QCoro::Task<> expectDone(QCoro::Task<AmqpOutcome> outcome);
    static QCoro::Task<int> expectNumber(QCoro::Task<AmqpOutcome> outcome);
    static QCoro::Task<std::string> expectText(QCoro::Task<AmqpOutcome> outcome);
    void onFinished(quint64 id, const vitrel::support::amqp::AmqpOutcome& outcome);
    /// Fails every pending operation with kind Closed (resumed later, from the event loop).
    void abandonPending(const char* reason);
    void onConnectionOpened(int heartbeat, int frameMax);
    void onConnectionEnded();
    /// Leaves the worker thread to end by itself; it deletes itself then.
    void retireThread();
    static std::atomic<int>& retiredThreads();

    AmqpSettings m_settings;
    std::shared_ptr<AmqpInterrupt> m_interrupt;
    /// Owned; left running (and leaked) only when it does not end in time at destruction.
    QThread* m_thread = nullptr;
    AmqpWorker* m_worker = nullptr;
    std::map<quint64, std::shared_ptr<Pending>> m_pending;
    /// Connect operations the worker has not answered yet (also after they were abandoned).
    std::set<quint64> m_connects;
    quint64 m_nextId = 0;
    bool m_connected = false;
    int m_heartbeat = 0;
    int m_frameMax = 0;
};

}  // namespace vitrel::support::amqp
