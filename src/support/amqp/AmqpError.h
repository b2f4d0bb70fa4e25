#pragma once
// The failures an AmqpClient reports, sorted into the kinds its users react to.

#include <QMetaType>
#include <stdexcept>
#include <string>

namespace vitrel::support::amqp {

enum class AmqpErrorKind {
    /// The socket broke or closed while connected ("Lost connection to the server").
    LostConnection,
    /// The broker refused the login ("Authentication failed").
    AuthenticationFailed,
    /// Every TCP attempt of one connect failed.
    ConnectionFailed,
    /// The broker closed the connection (connection.close), e.g. when it shuts down.
    ConnectionClosed,
    /// The broker closed a channel (channel.close) for a reason other than the two below.
    ChannelError,
    /// Channel closed with 404 for an exchange.
    ExchangeNotFound,
    /// Channel closed with 404 for a queue.
    QueueNotFound,
    /// Nothing came from the broker for two heartbeat periods; the socket has been closed.
    HeartbeatTimeout,
    /// The client was closed or destroyed while the operation was pending.
    Closed,
    /// Anything else (bad arguments, a frame that cannot be encoded, ...).
    Other,
};

/// One failure: its kind, a readable text (never containing the password) and the broker's
/// reply code when the broker gave one (0 otherwise).
struct AmqpError {
    AmqpError() = default;
    AmqpError(AmqpErrorKind kind_, std::string text_, int replyCode_ = 0)
        : kind(kind_), text(std::move(text_)), replyCode(replyCode_) {}

    AmqpErrorKind kind = AmqpErrorKind::Other;
    std::string text;
    int replyCode = 0;

    /// True for the kinds after which the connection or its channel is gone and a reconnection
    /// makes sense: everything except Closed and Other.
    bool isConnectionLevel() const;
    /// "<KindName>: <text>", the form used in log lines.
    std::string toString() const;

    static const char* kindName(AmqpErrorKind kind);
};

/// Thrown by the AmqpClient operations.
class AmqpException : public std::runtime_error {
public:
    explicit AmqpException(AmqpError error);
    const AmqpError& error() const { return m_error; }

private:
    AmqpError m_error;
};

}  // namespace vitrel::support::amqp

Q_DECLARE_METATYPE(vitrel::support::amqp::AmqpError)
