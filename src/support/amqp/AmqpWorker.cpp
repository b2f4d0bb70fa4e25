/*
 * Runs the AMQP conversation on the connection thread: commands enter through execute() and are
 * answered by a finished signal with their id, while deliveries and losses go out as signals of
 * their own. Connects wait in a list until startAttempt() has opened one shared connection, then
 * each gets a channel. Library calls block; checkReply() turns their replies into outcomes and
 * tears a lost connection down. Between commands pump() reads the socket, woken by the notifier,
 * the timer or schedulePump(). Teardown goes through dropConnection(), and after a cut by the
 * owner a loss is reported as Closed instead of as an error.
 */
#include "support/amqp/AmqpWorker.h"

#include "support/amqp/AmqpInterrupt.h"

#include <amqp.h>
#include <amqp_framing.h>
#include <amqp_ssl_socket.h>
#include <amqp_tcp_socket.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <QSocketNotifier>
#include <QThread>
#include <algorithm>
#include <utility>

namespace vitrel::support::amqp {

namespace {

// How often the idle connection is read even when the socket stays silent: the library sends
// due heartbeats and notices a missed one only while it is being read.
constexpr int kPumpIntervalMs = 250;
// Deliveries handled in one go before queued operations get a turn.
constexpr int kDeliveriesPerPump = 64;
const char* const kLostConnection = "Lost connection to the server";
const char* const kAuthenticationFailed = "Authentication failed";

// Raises anything below 1 ms to 1 ms, so a zero or negative setting still gives a valid, non-zero
// timeout. 1500 ms becomes 1 s and 500000 microseconds.
timeval toTimeval(std::chrono::milliseconds duration) {
    const auto ms = std::max<long long>(duration.count(), 1);
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(ms / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    return tv;
}

// Copies the bytes, because the library's memory goes away with its buffers or with the
// connection. An empty value is answered without reading the pointer.
std::string toString(amqp_bytes_t bytes) {
    return bytes.len == 0 ? std::string()
                          : std::string(static_cast<const char*>(bytes.bytes), bytes.len);
}

// Borrows the string without copying it: the string must outlive the library call that receives
// the bytes. The cast is needed because amqp_bytes_t holds a non-const pointer.
amqp_bytes_t toBytes(const std::string& text) {
    return amqp_bytes_t{text.size(), const_cast<char*>(text.data())};
}

AmqpError makeError(AmqpErrorKind kind, std::string text, int code = 0) {
    return AmqpError{kind, std::move(text), code};
}

// Library statuses after which the connection can no longer be used.
bool breaksConnection(int status) {
    // The listed statuses concern the request itself, so the connection is kept. Any other status,
    // including one not known here, counts as fatal.
    switch (status) {
        case AMQP_STATUS_NO_MEMORY:
        case AMQP_STATUS_TABLE_TOO_BIG:
        case AMQP_STATUS_INVALID_PARAMETER:
        case AMQP_STATUS_UNSUPPORTED:
            return false;
        default:
            return true;
    }
}

// Only builds the error; tearing the connection down is left to the caller, which asks
// breaksConnection() itself. The heartbeat case comes first because it is also a breaking status
// and would otherwise be reported as LostConnection.
AmqpError libraryError(int status) {
    const std::string detail = amqp_error_string2(status);
    if (status == AMQP_STATUS_HEARTBEAT_TIMEOUT) {
        return makeError(AmqpErrorKind::HeartbeatTimeout, "Missed heartbeats from the server");
    }
    if (!breaksConnection(status)) return makeError(AmqpErrorKind::Other, detail);
    return makeError(AmqpErrorKind::LostConnection,
                     std::string(kLostConnection) + " (" + detail + ")");
}

// The first complaint of the certificate check about the broker's certificate in the current
// attempt. The check runs on this thread inside the socket's open, which reports only that the
// handshake failed.
thread_local std::string t_certificateProblem;

// OpenSSL's verify callback, which may run several times in one handshake. Only the first
// complaint is kept, and preverifyOk is returned unchanged, so recording the reason never alters
// the verdict.
int rememberCertificateProblem(int preverifyOk, X509_STORE_CTX* store) {
    if (!preverifyOk && t_certificateProblem.empty()) {
        t_certificateProblem = X509_verify_cert_error_string(X509_STORE_CTX_get_error(store));
    }
    return preverifyOk;
}

// Why one attempt to open the socket failed, in words an operator can act on.
std::string openFailure(int status) {
    switch (status) {
        case AMQP_STATUS_SSL_PEER_VERIFY_FAILED:
        case AMQP_STATUS_SSL_HOSTNAME_VERIFY_FAILED:
        case AMQP_STATUS_SSL_CONNECTION_FAILED:
        case AMQP_STATUS_SSL_ERROR:
            // Empty when the handshake failed for a reason other than the certificate, such as a
            // peer that does not speak TLS; the library's own text is used then.
            if (!t_certificateProblem.empty()) {
                return "TLS: the broker's certificate was refused: " + t_certificateProblem;
            }
            return std::string("TLS handshake failed: ") + amqp_error_string2(status);
        default:
            return amqp_error_string2(status);
    }
}

AmqpError channelCloseError(int code, const std::string& text) {
    // Code 404 covers exchanges and queues alike, so the broker's text decides: 404 with "no
    // exchange 'a'" gives ExchangeNotFound, 404 with neither phrase gives ChannelError, as does
    // another code such as 406.
    if (code == AMQP_NOT_FOUND) {
        if (text.find("no exchange") != std::string::npos) {
            return makeError(AmqpErrorKind::ExchangeNotFound, text, code);
        }
        if (text.find("no queue") != std::string::npos) {
            return makeError(AmqpErrorKind::QueueNotFound, text, code);
        }
    }
    return makeError(AmqpErrorKind::ChannelError, text, code);
}

}  // namespace

AmqpOutcome AmqpOutcome::failure(AmqpError error) {
    AmqpOutcome outcome;
    outcome.ok = false;
    outcome.error = std::move(error);
    return outcome;
}

AmqpWorker::AmqpWorker(AmqpSettings settings, std::shared_ptr<AmqpInterrupt> interrupt)
    : m_settings(std::move(settings)), m_interrupt(std::move(interrupt)) {
    // moveToThread() takes children along with their parent; a member timer without a parent would
    // stay with the thread that created it and could not be started from the worker's.
    m_pumpTimer.setParent(this);
    m_pumpTimer.setInterval(kPumpIntervalMs);
    connect(&m_pumpTimer, &QTimer::timeout, this, &AmqpWorker::pump);
    m_attemptTimer.setParent(this);
    m_attemptTimer.setSingleShot(true);
    connect(&m_attemptTimer, &QTimer::timeout, this, &AmqpWorker::startAttempt);
}

// Drops the connection without the polite close, which only shutdown() performs.
AmqpWorker::~AmqpWorker() {
    // The timers are members: keep QObject from deleting them a second time as children.
    m_pumpTimer.setParent(nullptr);
    m_attemptTimer.setParent(nullptr);
    dropConnection();
}

// Handles one command to its end before the event loop delivers the next, so operations reach the
// broker in the order they were asked for. Connect is the exception: it may stay in
// m_waitingConnects across several timer rounds.
void AmqpWorker::execute(quint64 id, const AmqpCommand& command) {
    if (command.type == AmqpCommand::Type::Connect) {
        // With a connection already up, a connect only needs another channel.
        if (isOpen()) {
            Q_EMIT finished(id, openChannel());
            return;
        }
        m_waitingConnects.push_back(id);
        // Only the first waiting connect starts an attempt; later ones join it. Three connects
        // that arrive before the connection is up share one socket and get a channel each.
        if (m_waitingConnects.size() == 1) {
            m_attempt = 0;
            startAttempt();
        }
        return;
    }
    if (command.type == AmqpCommand::Type::Close) {
        // The connection has ended before the answer goes out, so connectionEnded precedes
        // finished.
        shutdown();
        Q_EMIT finished(id, AmqpOutcome{});
        return;
    }
    if (!isOpen()) {
        Q_EMIT finished(id, AmqpOutcome::failure(
                                makeError(AmqpErrorKind::Closed, "The connection is not open")));
        return;
    }
    // Catches commands that were queued before their channel was closed; sending on a closed
    // channel would be a protocol error that can cost the whole connection.
    if (!m_channels.contains(command.channel)) {
        Q_EMIT finished(id, AmqpOutcome::failure(makeError(
                                AmqpErrorKind::Closed,
                                "Channel " + std::to_string(command.channel) + " is not open")));
        return;
    }
    AmqpOutcome outcome = run(command);
    Q_EMIT finished(id, outcome);
    // While waiting for its reply the library may have read deliveries and put them aside; the
    // notifier does not fire for those, so a pump is queued here.
    schedulePump();
}

// Ends whatever state the worker is in: a pending retry, waiting connects, an open connection or
// none. The end is announced by connectionEnded if the connection was open, never by asyncError.
void AmqpWorker::shutdown() {
    m_attemptTimer.stop();
    failPendingConnects(closedError());
    // After a cut the socket is already shut down, so a close handshake would be pointless.
    if (m_conn && m_open && !m_interrupt->isCut()) {
        // The polite close: connection.close, then the broker's close-ok. A broker that does not
        // answer holds this until the owner cuts the socket (AmqpClient's close grace).
        amqp_connection_close(m_conn, AMQP_REPLY_SUCCESS);
    }
    dropConnection();
}

void AmqpWorker::shutdownAndQuit() {
    shutdown();
    // Ends the event loop of the worker's own thread, after the connection has been released on
    // it.
    QThread::currentThread()->quit();
}

AmqpError AmqpWorker::closedError() {
    return makeError(AmqpErrorKind::Closed, "The client was closed");
}

// Makes one complete attempt: socket, TCP or TLS connect, login, then a channel for each waiting
// connect. Only a failure to open the socket is retried through m_attemptTimer; a failed login
// ends all waiting connects at once.
void AmqpWorker::startAttempt() {
    if (m_waitingConnects.empty()) return;
    // The owner may have cut during the pause between two attempts.
    if (m_interrupt->isCut()) {
        failPendingConnects(closedError());
        return;
    }
    ++m_attempt;
    Q_EMIT connectionAttempt(m_attempt);

    m_conn = amqp_new_connection();
    std::string socketProblem;
    amqp_socket_t* socket = m_conn ? newSocket(socketProblem) : nullptr;
    // Without a connection object or a socket object there is nothing to retry, so the connects
    // fail at once. dropConnection() copes with a null m_conn.
    if (!socket) {
        dropConnection();
        failPendingConnects(makeError(AmqpErrorKind::Other,
                                      socketProblem.empty() ? "Out of memory" : socketProblem));
        return;
    }
    // The same bound serves the connect here and, further down, the handshake and each request
    // with its reply.
    timeval timeout = toTimeval(m_settings.socketTimeout);
    // The TCP connect itself (and a name lookup before it), and a TLS handshake, cannot be cut;
    // the owner stops waiting for them instead and leaves the attempt to end by itself.
    t_certificateProblem.clear();
    // A TLS set-up problem skips the network but is handled as a failed attempt. Unlike a missing
    // socket it is therefore retried, so a CA file that becomes readable in the meantime is picked
    // up.
    const int status =
        socketProblem.empty()
            ? amqp_socket_open_noblock(socket, m_settings.host.c_str(), m_settings.port, &timeout)
            : AMQP_STATUS_SSL_ERROR;
    // The descriptor exists only once the socket is open, so it cannot be registered earlier.
    // watch() refuses it if the owner cut during the open, and the new connection is given up.
    if (status == AMQP_STATUS_OK && !m_interrupt->watch(amqp_get_sockfd(m_conn))) {
        dropConnection();
        failPendingConnects(closedError());
        return;
    }
    if (status != AMQP_STATUS_OK) {
        // A cut takes precedence over the failure itself: no retry is scheduled and the callers
        // see Closed.
        if (m_interrupt->isCut()) {
            dropConnection();
            failPendingConnects(closedError());
            return;
        }
        m_lastAttemptError = socketProblem.empty() ? openFailure(status) : socketProblem;
        dropConnection();
        // With 5 attempts and the default 1500 ms interval there are four pauses, 6 s in all
        // besides the connects themselves; the fifth failure falls through to ConnectionFailed.
        // attemptWait receives the number of failed attempts, 1 after the first.
        if (m_attempt < m_settings.connectionAttempts) {
            m_attemptTimer.start(m_settings.attemptWait ? m_settings.attemptWait(m_attempt)
                                                        : m_settings.attemptInterval);
            return;
        }
        failPendingConnects(makeError(
            AmqpErrorKind::ConnectionFailed,
            "Could not connect to " + m_settings.host + ":" + std::to_string(m_settings.port) +
                " after " + std::to_string(m_attempt) + " attempts (" + m_lastAttemptError + ")"));
        return;
    }

    amqp_set_handshake_timeout(m_conn, &timeout);
    amqp_set_rpc_timeout(m_conn, &timeout);

    amqp_table_entry_t nameEntry{};
    nameEntry.key = amqp_cstring_bytes("connection_name");
    nameEntry.value.kind = AMQP_FIELD_KIND_UTF8;
    // Borrowed from m_settings, which outlives the login call; the table and its entry live on
    // this stack frame for the same reason.
    nameEntry.value.value.bytes = toBytes(m_settings.connectionName);
    amqp_table_t properties{1, &nameEntry};
    // The library adds its product, version, platform and capabilities and sends the locale
    // "en_US".
    const amqp_rpc_reply_t reply = amqp_login_with_properties(
        m_conn, m_settings.vhost.c_str(), m_settings.channelMax, m_settings.frameMax,
        m_settings.heartbeatSeconds, &properties, AMQP_SASL_METHOD_PLAIN, m_settings.user.c_str(),
        m_settings.password.c_str());
    // The login flag keeps checkReply() from tearing the connection down, so cleaning up is done
    // here.
    const AmqpOutcome login = checkReply(reply, 0, true);
    if (!login.ok) {
        dropConnection();
        failPendingConnects(m_interrupt->isCut() ? closedError() : login.error);
        return;
    }

    // From here on a loss is announced: fail() and dropConnection() emit their signals only when
    // m_open was set.
    m_open = true;
    m_nextChannel = 1;
    // Created only after the login, since during the handshake the library reads the socket
    // itself.
    m_notifier = new QSocketNotifier(amqp_get_sockfd(m_conn), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &AmqpWorker::pump);
    m_pumpTimer.start();
    // Emitted before the waiting connects are answered, so the owner knows the connection is open
    // when the first channel number arrives.
    Q_EMIT connectionOpened(amqp_get_heartbeat(m_conn), amqp_get_frame_max(m_conn));

    // The list is emptied first, so a later connect finds it empty and can start a new attempt.
    const std::vector<quint64> waiting = std::exchange(m_waitingConnects, {});
    for (const quint64 id : waiting) {
        // Opening a channel for an earlier connect may have lost the connection; the remaining
        // ones must not touch m_conn then.
        if (!isOpen()) {
            Q_EMIT finished(id, AmqpOutcome::failure(
                                    makeError(AmqpErrorKind::LostConnection, kLostConnection)));
            continue;
        }
        Q_EMIT finished(id, openChannel());
    }
    // The channel replies may have brought further frames into the library's buffer.
    schedulePump();
}

// Reports failure in two ways. Null means no socket object could be made, and the connect fails at
// once. A socket returned with a problem text must not be opened: startAttempt() checks the text
// first and counts the attempt as failed.
amqp_socket_t* AmqpWorker::newSocket(std::string& problem) {
    if (!m_settings.tls) return amqp_tcp_socket_new(m_conn);
    amqp_socket_t* socket = amqp_ssl_socket_new(m_conn);
    if (!socket) {
        problem = "TLS is not available";
        return nullptr;
    }
    auto* context = static_cast<SSL_CTX*>(amqp_ssl_socket_get_context(socket));
    // The chain is checked against the system's trust store and the private authorities; the
    // name or IP address against `host` by OpenSSL (the library's own name check knows no IP
    // addresses). A failed check ends the handshake.
    amqp_ssl_socket_set_verify_peer(socket, 1);
    amqp_ssl_socket_set_verify_hostname(socket, 0);
    if (SSL_CTX_set_default_verify_paths(context) != 1) {
        problem = "TLS: the system's trust store cannot be read";
        return socket;
    }
    // Adds to the authorities loaded above rather than replacing them.
    if (!m_settings.caFile.empty() &&
        amqp_ssl_socket_set_cacert(socket, m_settings.caFile.c_str()) != AMQP_STATUS_OK) {
        problem = "TLS: the broker CA file \"" + m_settings.caFile + "\" cannot be read";
        return socket;
    }
    X509_VERIFY_PARAM* check = SSL_CTX_get0_param(context);
    if (X509_VERIFY_PARAM_set1_ip_asc(check, m_settings.host.c_str()) != 1 &&
        X509_VERIFY_PARAM_set1_host(check, m_settings.host.c_str(), m_settings.host.size()) != 1) {
        problem = "TLS: the broker's name cannot be checked";
        return socket;
    }
    // Keeps peer verification on and installs the callback that records the reason for
    // openFailure().
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, rememberCertificateProblem);
    return socket;
}

void AmqpWorker::failPendingConnects(const AmqpError& error) {
    // Takes the list before emitting, so each id is answered once.
    const std::vector<quint64> waiting = std::exchange(m_waitingConnects, {});
    for (const quint64 id : waiting) Q_EMIT finished(id, AmqpOutcome::failure(error));
}

// Numbers rise within one connection: after channels 1 and 2 the next is 3, even if 1 was closed
// meanwhile. A new connection starts at 1 again.
AmqpOutcome AmqpWorker::openChannel() {
    const int maxChannel = amqp_get_channel_max(m_conn);
    int channel = m_nextChannel;
    while (m_channels.contains(channel)) ++channel;
    // Channel numbers are 16 bits wide on the wire; an agreed maximum of 0 means no lower limit.
    if (channel > 65535 || (maxChannel > 0 && channel > maxChannel)) {
        return AmqpOutcome::failure(makeError(AmqpErrorKind::Other, "No free channel number"));
    }
    amqp_channel_open(m_conn, static_cast<amqp_channel_t>(channel));
    // The open call's own result is not needed: the library keeps the last reply, and checkReply()
    // judges that.
    AmqpOutcome outcome = checkReply(amqp_get_rpc_reply(m_conn), channel);
    if (!outcome.ok) return outcome;
    m_channels.insert(channel);
    // A fresh channel is not in transaction mode, so its first publish must select it again.
    m_transactional.erase(channel);
    m_nextChannel = channel + 1;
    outcome.number = channel;
    return outcome;
}

// Expects an open connection and a known channel, both checked by execute(). The bytes passed to
// the library point into the command, which stays alive until the reply is there.
AmqpOutcome AmqpWorker::run(const AmqpCommand& command) {
    const auto channel = static_cast<amqp_channel_t>(command.channel);
    switch (command.type) {
        case AmqpCommand::Type::CloseChannel: {
            // Forgotten before the request, so the channel counts as closed whatever the broker
            // answers.
            forgetChannel(command.channel);
            return checkReply(amqp_channel_close(m_conn, channel, AMQP_REPLY_SUCCESS),
                              command.channel);
        }
        case AmqpCommand::Type::DeclareExchange: {
            const ExchangeDeclaration& d = command.exchange;
            amqp_exchange_declare(m_conn, channel, toBytes(d.name), toBytes(d.type), d.passive,
                                  d.durable, d.autoDelete, d.internal, amqp_empty_table);
            return checkReply(amqp_get_rpc_reply(m_conn), command.channel);
        }
        case AmqpCommand::Type::DeclareQueue: {
            const QueueDeclaration& d = command.queue;
            const amqp_queue_declare_ok_t* ok =
                amqp_queue_declare(m_conn, channel, toBytes(d.name), d.passive, d.durable,
                                   d.exclusive, d.autoDelete, amqp_empty_table);
            AmqpOutcome outcome = checkReply(amqp_get_rpc_reply(m_conn), command.channel);
            // The reply lies in memory owned by the connection, which checkReply() may have
            // destroyed; it may be read only when the outcome is good. The same holds for the
            // consumer tag below.
            if (outcome.ok && ok) outcome.text = toString(ok->queue);
            return outcome;
        }
        case AmqpCommand::Type::Bind: {
            amqp_queue_bind(m_conn, channel, toBytes(command.queueName),
                            toBytes(command.exchangeName), toBytes(command.routingKey),
                            amqp_empty_table);
            return checkReply(amqp_get_rpc_reply(m_conn), command.channel);
        }
        case AmqpCommand::Type::Consume: {
            const ConsumeOptions& o = command.consume;
            const amqp_basic_consume_ok_t* ok = amqp_basic_consume(
                m_conn, channel, toBytes(command.queueName), toBytes(o.consumerTag), o.noLocal,
                o.noAck, o.exclusive, amqp_empty_table);
            AmqpOutcome outcome = checkReply(amqp_get_rpc_reply(m_conn), command.channel);
            if (outcome.ok && ok) outcome.text = toString(ok->consumer_tag);
            return outcome;
        }
        case AmqpCommand::Type::Publish: {
            amqp_basic_properties_t properties{};
            // Only properties flagged here are sent; setting a field without its flag has no
            // effect.
            properties._flags = AMQP_BASIC_CONTENT_TYPE_FLAG | AMQP_BASIC_DELIVERY_MODE_FLAG;
            properties.content_type = amqp_cstring_bytes("application/json");
            properties.delivery_mode = 1;  // transient
            const amqp_bytes_t body{static_cast<size_t>(command.body.size()),
                                    const_cast<char*>(command.body.constData())};
            // Written frames prove nothing: a channel the broker has closed, or a connection it has
            // dropped, swallows them. The channel publishes in transaction mode and every message
            // is committed: only the broker's commit-ok makes the publish a success.
            if (!m_transactional.contains(command.channel)) {
                amqp_tx_select(m_conn, channel);
                AmqpOutcome selected = checkReply(amqp_get_rpc_reply(m_conn), command.channel);
                if (!selected.ok) return selected;
                m_transactional.insert(command.channel);
            }
            // The two zeros are mandatory and immediate. Without mandatory, a message that reaches
            // an existing exchange but matches no queue is dropped by the broker, and its commit
            // still succeeds.
            const int status =
                amqp_basic_publish(m_conn, channel, toBytes(command.exchangeName),
                                   toBytes(command.routingKey), 0, 0, &properties, body);
            // Covers the local write only. A refusal by the broker, such as a missing exchange,
            // shows up in the reply to the commit.
            if (status != AMQP_STATUS_OK) {
                if (m_interrupt->isCut()) {
                    dropConnection();
                    return AmqpOutcome::failure(closedError());
                }
                const AmqpError error = libraryError(status);
                // A status that leaves the connection usable fails just this publish.
                if (breaksConnection(status)) fail(error);
                return AmqpOutcome::failure(error);
            }
            amqp_tx_commit(m_conn, channel);
            return checkReply(amqp_get_rpc_reply(m_conn), command.channel);
        }
        case AmqpCommand::Type::Connect:
        case AmqpCommand::Type::Close:
            break;
    }
    return AmqpOutcome::failure(makeError(AmqpErrorKind::Other, "Unknown operation"));
}

// Gives the verdict on a library reply and also acts on it: outside a login, a lost or closed
// connection is torn down and a closed channel forgotten before this returns. Callers must
// therefore not use m_conn after a failure without asking isOpen().
AmqpOutcome AmqpWorker::checkReply(const amqp_rpc_reply_t& reply, int channel, bool duringLogin) {
    switch (reply.reply_type) {
        case AMQP_RESPONSE_NORMAL:
            // A default outcome stands for success; callers add the number or text.
            return AmqpOutcome{};
        case AMQP_RESPONSE_NONE:
            return AmqpOutcome::failure(
                makeError(AmqpErrorKind::Other, "No reply from the library"));
        case AMQP_RESPONSE_LIBRARY_EXCEPTION: {
            const int status = reply.library_error;
            if (m_interrupt->isCut()) {
                // The owner cut the socket to close the client: not a loss to report.
                if (!duringLogin) dropConnection();
                return AmqpOutcome::failure(closedError());
            }
            // m_open is not set yet, so no loss is announced; startAttempt() drops the connection
            // and fails the connects.
            if (duringLogin) {
                // A broker that refuses the login without the close method just drops the socket.
                if (status == AMQP_STATUS_CONNECTION_CLOSED ||
                    status == AMQP_STATUS_SOCKET_CLOSED || status == AMQP_STATUS_SOCKET_ERROR) {
                    return AmqpOutcome::failure(
                        makeError(AmqpErrorKind::AuthenticationFailed, kAuthenticationFailed));
                }
                return AmqpOutcome::failure(makeError(
                    AmqpErrorKind::LostConnection, std::string(kLostConnection) + " (handshake: " +
                                                       amqp_error_string2(status) + ")"));
            }
            const AmqpError error =
                status == AMQP_STATUS_TIMEOUT
                    ? makeError(AmqpErrorKind::LostConnection,
                                std::string(kLostConnection) + " (no reply in time)")
                    : libraryError(status);
            // After a time-out the reply could still arrive and be taken for the answer to the
            // next request, so the connection is given up.
            if (status == AMQP_STATUS_TIMEOUT || breaksConnection(status)) fail(error);
            return AmqpOutcome::failure(error);
        }
        case AMQP_RESPONSE_SERVER_EXCEPTION:
            break;
    }
    if (reply.reply.id == AMQP_CONNECTION_CLOSE_METHOD) {
        const auto* close = static_cast<const amqp_connection_close_t*>(reply.reply.decoded);
        const int code = close ? close->reply_code : 0;
        // Copied now, because the decoded method lies in the connection's memory, which
        // handleConnectionClose() destroys.
        std::string text = close ? toString(close->reply_text) : std::string();
        if (duringLogin) {
            amqp_connection_close_ok_t ok{};
            amqp_send_method(m_conn, 0, AMQP_CONNECTION_CLOSE_OK_METHOD, &ok);
            // Code 403 is a refused login; another code, such as 530 for a virtual host that may
            // not be used, becomes ConnectionClosed with the broker's text.
            if (code == AMQP_ACCESS_REFUSED) {
                return AmqpOutcome::failure(
                    makeError(AmqpErrorKind::AuthenticationFailed, kAuthenticationFailed, code));
            }
            return AmqpOutcome::failure(makeError(
                AmqpErrorKind::ConnectionClosed, "Connection closed by the server: " + text, code));
        }
        handleConnectionClose(code, text);
        return AmqpOutcome::failure(makeError(AmqpErrorKind::ConnectionClosed,
                                              "Connection closed by the server: " + text, code));
    }
    if (reply.reply.id == AMQP_CHANNEL_CLOSE_METHOD) {
        const auto* close = static_cast<const amqp_channel_close_t*>(reply.reply.decoded);
        const int code = close ? close->reply_code : 0;
        const std::string text = close ? toString(close->reply_text) : std::string();
        // The loss goes out as asyncError here, and the caller's outcome carries the same error.
        handleChannelClose(channel, code, text);
        return AmqpOutcome::failure(channelCloseError(code, text));
    }
    const AmqpError error =
        makeError(AmqpErrorKind::LostConnection,
                  std::string(kLostConnection) + " (unexpected reply from the server)");
    fail(error);
    return AmqpOutcome::failure(error);
}

// Confirms the close while the socket still exists, then fail() destroys the connection and
// reports the reason.
void AmqpWorker::handleConnectionClose(int code, const std::string& text) {
    amqp_connection_close_ok_t ok{};
    amqp_send_method(m_conn, 0, AMQP_CONNECTION_CLOSE_OK_METHOD, &ok);
    fail(makeError(AmqpErrorKind::ConnectionClosed, "Connection closed by the server: " + text,
                   code));
}

// Costs only this channel: the broker gets its close-ok, the number is forgotten, and the
// connection with its other channels goes on.
void AmqpWorker::handleChannelClose(int channel, int code, const std::string& text) {
    amqp_channel_close_ok_t ok{};
    amqp_send_method(m_conn, static_cast<amqp_channel_t>(channel), AMQP_CHANNEL_CLOSE_OK_METHOD,
                     &ok);
    forgetChannel(channel);
    Q_EMIT asyncError(channelCloseError(code, text));
}

// Called by pump() when the next frame is not a delivery. amqp_consume_message() leaves such a
// frame in place, so it must be taken off here or the pump would meet it again each time.
void AmqpWorker::handleUnexpectedFrame() {
    amqp_frame_t frame{};
    const int status = amqp_simple_wait_frame(m_conn, &frame);
    if (status != AMQP_STATUS_OK) {
        fail(libraryError(status));
        return;
    }
    // Header, body and heartbeat frames call for no action here.
    if (frame.frame_type != AMQP_FRAME_METHOD) return;
    switch (frame.payload.method.id) {
        case AMQP_CONNECTION_CLOSE_METHOD: {
            const auto* close =
                static_cast<const amqp_connection_close_t*>(frame.payload.method.decoded);
            handleConnectionClose(close->reply_code, toString(close->reply_text));
            return;
        }
        case AMQP_CHANNEL_CLOSE_METHOD: {
            const auto* close =
                static_cast<const amqp_channel_close_t*>(frame.payload.method.decoded);
            handleChannelClose(frame.channel, close->reply_code, toString(close->reply_text));
            return;
        }
        case AMQP_BASIC_RETURN_METHOD: {
            amqp_message_t returned{};
            // The returned message's header and body follow in frames of their own; they are read
            // and discarded so that they do not turn up as unexpected frames.
            const amqp_rpc_reply_t reply = amqp_read_message(m_conn, frame.channel, &returned, 0);
            if (reply.reply_type != AMQP_RESPONSE_NORMAL) {
                checkReply(reply, frame.channel);
                return;
            }
            amqp_destroy_message(&returned);
            return;
        }
        case AMQP_BASIC_CANCEL_METHOD: {
            const auto* cancel =
                static_cast<const amqp_basic_cancel_t*>(frame.payload.method.decoded);
            // Only the consumer is gone; the channel stays open and remains in m_channels.
            Q_EMIT asyncError(makeError(
                AmqpErrorKind::ChannelError,
                "Consumer " + toString(cancel->consumer_tag) + " cancelled by the server"));
            return;
        }
        default:
            return;  // acks, flow control and blocking notices are not used
    }
}

// Reads without blocking until nothing is waiting, the connection is gone or the round is used up.
// These reads also let the library send heartbeats and detect missed ones. 130 waiting deliveries
// take three rounds of 64, 64 and 2, with queued commands getting their turn in between.
void AmqpWorker::pump() {
    // Cleared first, so that the round can queue its own successor at the end.
    m_pumpQueued = false;
    for (int i = 0; i < kDeliveriesPerPump && isOpen(); ++i) {
        // Lets the library reuse its memory when no frames are held in it; otherwise a
        // long-running consumer would keep growing.
        amqp_maybe_release_buffers(m_conn);
        amqp_envelope_t envelope{};
        timeval noWait{0, 0};
        const amqp_rpc_reply_t reply = amqp_consume_message(m_conn, &envelope, &noWait, 0);
        if (reply.reply_type == AMQP_RESPONSE_NORMAL) {
            // The body and both names are copied, so the envelope can be destroyed right after the
            // signal.
            Q_EMIT message(QByteArray(static_cast<const char*>(envelope.message.body.bytes),
                                      static_cast<qsizetype>(envelope.message.body.len)),
                           QString::fromStdString(toString(envelope.routing_key)),
                           QString::fromStdString(toString(envelope.exchange)));
            amqp_destroy_envelope(&envelope);
            continue;
        }
        if (reply.reply_type == AMQP_RESPONSE_LIBRARY_EXCEPTION) {
            // With a zero wait a time-out is the normal end: nothing more has arrived.
            if (reply.library_error == AMQP_STATUS_TIMEOUT) return;
            if (reply.library_error == AMQP_STATUS_UNEXPECTED_STATE) {
                handleUnexpectedFrame();
                continue;
            }
        }
        // Channel 0 stands for the connection as a whole, since no request on a particular channel
        // was made.
        checkReply(reply, 0);
        return;
    }
    schedulePump();
}

// The notifier sees only bytes still in the system's socket. Whatever the library has already read
// would lie unnoticed until the next timer tick, up to 250 ms later, so a pump is queued for it,
// at most one at a time.
void AmqpWorker::schedulePump() {
    if (m_pumpQueued || !isOpen()) return;
    if (!amqp_data_in_buffer(m_conn) && !amqp_frames_enqueued(m_conn)) return;
    m_pumpQueued = true;
    QMetaObject::invokeMethod(this, &AmqpWorker::pump, Qt::QueuedConnection);
}

void AmqpWorker::forgetChannel(int channel) {
    m_channels.erase(channel);
    m_transactional.erase(channel);
}

// Reports a loss once: the first call clears m_open through dropConnection(), and later calls
// return at once. The signals go out in the order connectionEnded, asyncError, then finished of
// the operation that hit the loss.
void AmqpWorker::fail(const AmqpError& error) {
    if (!m_open) return;
    dropConnection();
    // After a cut the owner is closing the client: the loss was asked for.
    if (!m_interrupt->isCut()) Q_EMIT asyncError(error);
}

// Safe to call in any state and more than once. The members are reset before connectionEnded goes
// out, so a receiver finds the worker already disconnected.
void AmqpWorker::dropConnection() {
    if (m_notifier) {
        // May run inside the notifier's own signal.
        m_notifier->setEnabled(false);
        std::exchange(m_notifier, nullptr)->deleteLater();
    }
    m_pumpTimer.stop();
    m_channels.clear();
    m_transactional.clear();
    const bool wasOpen = std::exchange(m_open, false);
    if (m_conn) {
        // Must come before the destroy, which closes the socket: a later cut could otherwise shut
        // down an unrelated socket that got the same number.
        m_interrupt->unwatch();
        amqp_destroy_connection(std::exchange(m_conn, nullptr));
    }
    // A failed attempt or login was never open and ends without this signal.
    if (wasOpen) Q_EMIT connectionEnded();
}

}  // namespace vitrel::support::amqp
