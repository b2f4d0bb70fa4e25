#pragma once
// The half of AmqpClient that lives in the worker thread: it owns the rabbitmq-c connection,
// runs the operations one at a time and reads the socket between them. Private to this folder.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/amqp/AmqpDeclarations.h"
#include "support/amqp/AmqpError.h"
#include "support/amqp/AmqpSettings.h"

class QSocketNotifier;
struct amqp_connection_state_t_;
struct amqp_socket_t_;
struct amqp_rpc_reply_t_;

namespace vitrel::support::amqp {

class AmqpInterrupt;

/// One operation sent to the worker.
struct AmqpCommand {
    enum class Type {
        Connect,
        CloseChannel,
        DeclareExchange,
        DeclareQueue,
        Bind,
        Consume,
        Publish,
        Close
    };
    Type type = Type::Connect;
    int channel = 0;
    ExchangeDeclaration exchange;
    QueueDeclaration queue;
    ConsumeOptions consume;
    std::string queueName;
    std::string exchangeName;
    std::string routingKey;
    QByteArray body;
};

/// The result of one operation: a number (channel) or a text (queue name, consumer tag).
struct AmqpOutcome {
    bool ok = true;
    AmqpError error;
    int number = 0;
    std::string text;

    static AmqpOutcome failure(AmqpError error);
};

/// Worker-thread side of AmqpClient.
class AmqpWorker : public QObject {
    Q_OBJECT
public:
    /// The interrupt is shared with the owning client, which may cut the socket from its thread.
    AmqpWorker(AmqpSettings settings, std::shared_ptr<AmqpInterrupt> interrupt);
    ~AmqpWorker() override;

    /// Runs one operation; the result comes as `finished`.
    void execute(quint64 id, const AmqpCommand& command);
    /// Closes the connection and cancels a connect in progress.
    void shutdown();
    /// shutdown(), then ends the worker thread's event loop.
    void shutdownAndQuit();

Q_SIGNALS:
    void finished(quint64 id, const vitrel::support::amqp::AmqpOutcome& outcome);
    void connectionAttempt(int attempt);
    void connectionOpened(int heartbeat, int frameMax);
    void connectionEnded();
    void message(const QByteArray& body, const QString& routingKey, const QString& exchange);
    void asyncError(const vitrel::support::amqp::AmqpError& error);

private:
    void startAttempt();
    /// The connection's socket: plain TCP, or TLS with the broker's certificate checked (see
    /// AmqpSettings::tls). A TLS set-up that fails names the reason in `problem` (the socket, if
    /// any, then belongs to the connection and is not used).
    amqp_socket_t_* newSocket(std::string& problem);
    void failPendingConnects(const AmqpError& error);
    AmqpOutcome openChannel();
    AmqpOutcome run(const AmqpCommand& command);
    AmqpOutcome checkReply(const amqp_rpc_reply_t_& reply, int channel, bool duringLogin = false);
    void handleConnectionClose(int code, const std::string& text);
    void handleChannelClose(int channel, int code, const std::string& text);
    void handleUnexpectedFrame();
    void pump();
    void schedulePump();
    /// Ends the connection after a failure: drops it, reports the loss once.
    void fail(const AmqpError& error);
    void dropConnection();
    void forgetChannel(int channel);
    bool isOpen() const { return m_open; }

    /// The failure of an operation that a cut interrupted (the owner closed the client).
    static AmqpError closedError();

    AmqpSettings m_settings;
    std::shared_ptr<AmqpInterrupt> m_interrupt;
    amqp_connection_state_t_* m_conn = nullptr;
    bool m_open = false;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_pumpTimer;
    QTimer m_attemptTimer;
    bool m_pumpQueued = false;
    std::vector<quint64> m_waitingConnects;
    int m_attempt = 0;
    std::string m_lastAttemptError;
    std::set<int> m_channels;
    /// Open channels already switched to transaction mode (every publish is committed).
    std::set<int> m_transactional;
    int m_nextChannel = 1;
};

}  // namespace vitrel::support::amqp

Q_DECLARE_METATYPE(vitrel::support::amqp::AmqpOutcome)
