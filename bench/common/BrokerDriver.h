#pragma once
// The broker side of the benchmarks that publish app contexts: the display's intake with a
// stored pairing, listening on the broker named by VITREL_BENCH_AMQP_HOST (127.0.0.1), _PORT
// (31900), _USER / _PASSWORD (vitrel-test) and _VHOST (vitrel); and the POS side, a blocking
// librabbitmq connection of its own, so only the display's receiving path is measured.

#include <QByteArray>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <amqp.h>

#include "IntakeTestSupport.h"
#include "app/models/backend/RabbitMQConfig.h"
#include "support/format/Json.h"

namespace vitrel::bench {

using support::format::Json;

/// The environment variable, or the fallback when it is unset or empty.
std::string envOr(const char* name, const char* fallback);

/// The broker account from the environment.
app::models::RabbitMQConfig brokerAccount();

/// The value below which the given share of the sorted samples lie (nearest rank).
double percentile(const std::vector<double>& sorted, double share);

/// `count` order lines, each with one to three product modifiers, every fourth with a line
/// modifier and every tenth with a second product. With `mixedNumbers` some quantities and
/// prices are JSON numbers (fractions among them) instead of text, as POS terminals send both.
Json orderItems(int count, bool mixedNumbers);

/// An open order of `count` lines of orderItems (text numbers), loyalty on, as the app context
/// the POS publishes; the last line is named `lastName` when given.
Json orderContext(int count, const std::string& lastName = {});

/// The POS side: publish returns once the frames are written to the socket.
class PosPublisher {
public:
    explicit PosPublisher(const app::models::RabbitMQConfig& account);
    ~PosPublisher();
    PosPublisher(const PosPublisher&) = delete;
    PosPublisher& operator=(const PosPublisher&) = delete;

    void publish(const std::string& exchange, const QByteArray& body);

private:
    amqp_connection_state_t m_conn;
};

/// The intake paired with the POS terminal, and once started, listening with the POS side
/// connected. Throws std::runtime_error when the broker cannot be reached.
class BrokerDriver {
public:
    /// `beforePairing` runs once the intake's services are registered (to add a logger).
    explicit BrokerDriver(const std::function<void()>& beforePairing = {});
    ~BrokerDriver();
    BrokerDriver(const BrokerDriver&) = delete;
    BrokerDriver& operator=(const BrokerDriver&) = delete;

    /// Starts listening and connects the POS side.
    void start();
    /// Stops listening (before the registry goes).
    void stop();

    intaketest::IntakeEnvironment& intake() { return *m_intake; }
    const app::models::RabbitMQConfig& account() const { return m_account; }
    const std::string& terminalId() const { return m_terminalId; }

    /// A "create_task" body carrying the context, created a millisecond after the one before.
    QByteArray message(const Json& context);
    /// Publishes a body on the display's exchange.
    void publish(const QByteArray& body);

private:
    app::models::RabbitMQConfig m_account;
    std::unique_ptr<intaketest::IntakeEnvironment> m_intake;
    std::unique_ptr<PosPublisher> m_pos;
    std::string m_terminalId;
    std::string m_exchange;
    qint64 m_messages = 0;
};

}  // namespace vitrel::bench
