/*
 * Sorts failures into those worth a reconnection and the rest, and builds the text that log lines
 * and what() show.
 */
#include "support/amqp/AmqpError.h"

namespace vitrel::support::amqp {

// A newly added kind counts as connection-level unless it is excluded here.
bool AmqpError::isConnectionLevel() const {
    return kind != AmqpErrorKind::Closed && kind != AmqpErrorKind::Other;
}

std::string AmqpError::toString() const {
    return std::string(kindName(kind)) + ": " + text;
}

const char* AmqpError::kindName(AmqpErrorKind kind) {
    switch (kind) {
        case AmqpErrorKind::LostConnection:
            return "LostConnection";
        case AmqpErrorKind::AuthenticationFailed:
            return "AuthenticationFailed";
        case AmqpErrorKind::ConnectionFailed:
            return "ConnectionFailed";
        case AmqpErrorKind::ConnectionClosed:
            return "ConnectionClosed";
        case AmqpErrorKind::ChannelError:
            return "ChannelError";
        case AmqpErrorKind::ExchangeNotFound:
            return "ExchangeNotFound";
        case AmqpErrorKind::QueueNotFound:
            return "QueueNotFound";
        case AmqpErrorKind::HeartbeatTimeout:
            return "HeartbeatTimeout";
        case AmqpErrorKind::Closed:
            return "Closed";
        case AmqpErrorKind::Other:
            return "Other";
    }
    // Reached only by a value outside the enum; without a default label the compiler can warn
    // about a forgotten kind.
    return "Other";
}

// The base is built first, so toString() still reads the error before it is moved.
AmqpException::AmqpException(AmqpError error)
    : std::runtime_error(error.toString()), m_error(std::move(error)) {}

}  // namespace vitrel::support::amqp
