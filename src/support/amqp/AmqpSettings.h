#pragma once
// What an AmqpClient needs to reach and log in to a broker. The password is a secret: nothing
// in this folder ever writes it to a log line or an error text.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace vitrel::support::amqp {

/// Connection settings of one AmqpClient; the defaults are the product's values.
struct AmqpSettings {
    std::string host = "127.0.0.1";
    int port = kDefaultPort;
    std::string vhost = "/";
    std::string user;
    std::string password;
    /// Sent to the broker as the client property "connection_name".
    std::string connectionName = "vitrel-app";
    /// TCP attempts per connect; the connect fails with ConnectionFailed after the last one.
    int connectionAttempts = 5;
    std::chrono::milliseconds attemptInterval{1500};
    /// The wait before the next TCP attempt of a connect, given the attempts that failed so far
    /// (1 after the first); empty: attemptInterval each time. Called on the connection thread.
    std::function<std::chrono::milliseconds(int failedAttempts)> attemptWait;
    /// 0 takes the broker's limit.
    int channelMax = 0;
    /// Proposed frame size; the smaller of this and the broker's proposal is used.
    int frameMax = 4096;
    /// Proposed heartbeat period; the smaller of this and the broker's proposal is used.
    int heartbeatSeconds = 5;
    /// Upper bound of one TCP connect, of the login handshake and of one request/reply
    /// exchange, so a silent peer never holds the connection thread for long.
    std::chrono::milliseconds socketTimeout{10000};
    /// How long closing (close() or destruction) waits for the broker to confirm before the
    /// socket is cut; a silent broker or a stalled network never holds a stop for longer.
    std::chrono::milliseconds closeGrace{750};
    /// AMQP over TLS: the broker's certificate must chain to an authority of the system's trust
    /// store (or of caFile) and be issued for `host` (a name or an IP address); a connection
    /// that fails either check is not made.
    bool tls = false;
    /// A PEM file of certificate authorities trusted besides the system's (a private CA of the
    /// broker); empty: the system's only.
    std::string caFile;

    static constexpr int kDefaultPort = 5672;
    /// The port of AMQP over TLS.
    static constexpr int kTlsPort = 5671;

    /// The port text parsed as a decimal integer in 1..65535; kDefaultPort otherwise.
    static int parsePort(std::string_view text);
};

}  // namespace vitrel::support::amqp
