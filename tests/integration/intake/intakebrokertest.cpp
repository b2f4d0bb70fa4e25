// The message intake against a real broker: set-up of the exchange and the private queue, a
// published context reaching ServiceAppContext, failures of the start, many and large messages,
// and a broker that stops and starts again.

#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "../../unit/intake/IntakeTestSupport.h"
#include "app/services/intake/ServiceAppContext.h"
#include "app/services/intake/ServiceRabbit.h"
#include "support/amqp/AmqpClient.h"
#include "testsupport/Broker.h"

using namespace intaketest;
using namespace std::chrono_literals;
using vitrel::app::models::RabbitMQConfig;
using vitrel::app::services::ServiceAppContext;
using vitrel::app::services::ServiceRabbit;
using vitrel::app::services::ServiceRabbitTimings;
using vitrel::support::amqp::AmqpClient;
using vitrel::support::amqp::AmqpSettings;
using vitrel::support::amqp::ExchangeDeclaration;

namespace {

using vitrel::testsupport::hasBroker;

QString env(const char* name) {
    return vitrel::testsupport::brokerEnv(name);
}

/// The broker account of the shared test node, as a connect reply would carry it.
RabbitMQConfig brokerAccount(const QString& port = env("VITREL_TEST_AMQP_PORT")) {
    return RabbitMQConfig(env("VITREL_TEST_AMQP_USER").toStdString(),
                          env("VITREL_TEST_AMQP_PASSWORD").toStdString(),
                          env("VITREL_TEST_AMQP_VHOST").toStdString(),
                          env("VITREL_TEST_AMQP_HOST").toStdString(), port.toStdString());
}

/// scripts/broker.sh, against the node on the given port when one is given.
QString brokerScript(const QStringList& arguments, const QString& amqpPort = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!amqpPort.isEmpty()) environment.insert("VITREL_BROKER_AMQP_PORT", amqpPort);
    return vitrel::testsupport::runBrokerScript(arguments, environment);
}

/// The POS side: publishes message bodies on the display's exchange from a connection of its own.
class PosPublisher {
public:
    explicit PosPublisher(const RabbitMQConfig& account)
        : m_client(ServiceRabbit::settingsFor(account)) {}
    ~PosPublisher() { run(m_client.close()); }

    void publish(const std::string& exchange, const QByteArray& body) {
        if (!m_channel) run(openChannel());
        run(m_client.publish(*m_channel, exchange, exchange, body));
    }
    AmqpClient& client() { return m_client; }
    int channel() {
        if (!m_channel) run(openChannel());
        return *m_channel;
    }

private:
    QCoro::Task<> openChannel() { m_channel = co_await m_client.connect(); }

    AmqpClient m_client;
    std::optional<int> m_channel;
};

ServiceRabbitTimings fast() {
    ServiceRabbitTimings timings;
    timings.setupDelay = 200ms;
    timings.attemptInterval = 200ms;
    timings.manager.reconnectDelay = 200ms;
    return timings;
}

std::optional<std::string> greeting(IntakeEnvironment& environment) {
    const auto& context = environment.get<ServiceAppContext>()->context();
    return context ? context->greetingText() : std::nullopt;
}

}  // namespace

class IntakeBrokerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        if (!hasBroker()) QSKIP("no test broker in the environment (run through ctest)");
    }

    // With the product's timings: the start returns only once the private queue is bound and
    // consumed, so a context the POS publishes the moment it returns (as its answer to the
    // subscription that follows) is not lost; exchange and queue as specified; one published
    // context gives exactly one EventAppContextChanged.
    void publishedContextReachesTheScreens() {
        IntakeEnvironment environment;
        environment.pair();
        auto rabbit = environment.get<ServiceRabbit>();
        QSignalSpy listening(rabbit.get(), &ServiceRabbit::listening);
        const std::string exchange = environment.terminalId() + "-vitrel-app";
        PosPublisher pos(brokerAccount());
        run(rabbit->startListen(brokerAccount()));
        pos.publish(exchange, bytes(task(environment.terminalId(), context("hello"),
                                         "2024-05-01T10:00:00Z")));
        QTRY_COMPARE_WITH_TIMEOUT(environment.contextEvents, 1, 5000);
        QCOMPARE(greeting(environment), std::optional<std::string>("hello"));
        QVERIFY(rabbit->isConnected());
        QCOMPARE(listening.size(), 1);
        const QString queue = listening.at(0).at(0).toString();
        QVERIFY2(queue.startsWith("amq.gen-"), qPrintable(queue));

        const auto& logs = *environment.logs;
        QCOMPARE(logs.matching("Connected to AMQP server. client: ").size(), std::size_t(1));
        QVERIFY2(logs.matching("Connected to AMQP server. client: ")[0].message.find(
                     "channel: null") == std::string::npos,
                 logs.all().c_str());
        QVERIFY(!logs.matching("onExchange Channel ").empty());
        QVERIFY(logs.matching("onExchange Channel ")[0].message.ends_with(" name " + exchange));
        QVERIFY(!logs.matching("onConsumer Channel ").empty());
        QVERIFY(logs.matching("onConsumer Channel ")[0].message.ends_with(" queue " +
                                                                          queue.toStdString()));

        // What the broker holds: a durable auto-delete direct exchange, and an exclusive,
        // non-durable queue bound to it under the same key.
        const QString vhost = env("VITREL_TEST_AMQP_VHOST");
        const QString dir = env("VITREL_TEST_BROKER_DIR");
        const QString exchanges = brokerScript(
            {"ctl", dir, "list_exchanges", "-p", vhost, "name", "type", "durable", "auto_delete"});
        QVERIFY2(QRegularExpression(QRegularExpression::escape(QString::fromStdString(exchange)) +
                                    "\\s+direct\\s+true\\s+true")
                     .match(exchanges)
                     .hasMatch(),
                 qPrintable(exchanges));
        const QString queues = brokerScript({"ctl", dir, "list_queues", "-p", vhost, "name",
                                             "durable", "exclusive", "auto_delete"});
        QVERIFY2(
            QRegularExpression(QRegularExpression::escape(queue) + "\\s+false\\s+true\\s+false")
                .match(queues)
                .hasMatch(),
            qPrintable(queues));
        const QString bindings = brokerScript({"ctl", dir, "list_bindings", "-p", vhost,
                                               "source_name", "destination_name", "routing_key"});
        QVERIFY2(QRegularExpression(QRegularExpression::escape(QString::fromStdString(exchange)) +
                                    "\\s+" + QRegularExpression::escape(queue) + "\\s+" +
                                    QRegularExpression::escape(QString::fromStdString(exchange)))
                     .match(bindings)
                     .hasMatch(),
                 qPrintable(bindings));

        // Addressed to this exchange but to another display: logged and dropped.
        pos.publish(exchange, bytes(task("another-display", context("not for us"))));
        QTRY_COMPARE(logs.matching("Ignore message - mismatch terminalId or key").size(),
                     std::size_t(1));
        spin(300);
        QCOMPARE(environment.contextEvents, 1);
        QCOMPARE(greeting(environment), std::optional<std::string>("hello"));
        run(rabbit->stopListen());
        QVERIFY(!rabbit->isConnected());
    }

    // Messages arrive in the order they were published; a 5 MB context is taken like any other.
    void manyMessagesInOrderAndALargeOne() {
        IntakeEnvironment environment(fast());
        environment.pair();
        auto rabbit = environment.get<ServiceRabbit>();
        run(rabbit->startListen(brokerAccount()));
        const std::string exchange = environment.terminalId() + "-vitrel-app";
        PosPublisher pos(brokerAccount());
        std::vector<std::string> seen;
        auto subscription = environment.bus->subscribe<vitrel::app::models::EventAppContextChanged>(
            [&](const auto&) { seen.push_back(*greeting(environment)); });
        for (int i = 0; i < 1000; ++i) {
            // Each one a millisecond newer: one out of order would be refused as old.
            const QString at = QDateTime::fromMSecsSinceEpoch(1714557600000LL + i, Qt::UTC)
                                   .toString(Qt::ISODateWithMs);
            pos.publish(exchange, bytes(task(environment.terminalId(), context(std::to_string(i)),
                                             at.toStdString())));
        }
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), std::size_t(1000), 60000);
        for (int i = 0; i < 1000; ++i) QCOMPARE(seen[i], std::to_string(i));
        QVERIFY(environment.logs->matching("Ignore old message.").empty());

        const std::string large(std::size_t{5} * 1024 * 1024, 'x');
        pos.publish(exchange, bytes(task(environment.terminalId(), context(large))));
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), std::size_t(1001), 30000);
        QCOMPARE(greeting(environment)->size(), large.size());
        run(rabbit->stopListen());
    }

    // The broker closes the connection while the set-up waits: the start fails with that
    // error, the manager reconnects, and only the new connection is set up (one exchange
    // declaration, one queue), after which messages flow.
    void connectionLostBeforeSetUpFailsStartThenRecovers() {
        ServiceRabbitTimings timings = fast();
        // Long enough for rabbitmqctl to close the connection inside the wait on a busy machine
        // (each rabbitmqctl call starts an Erlang node: several seconds under load).
        timings.setupDelay = 20000ms;
        IntakeEnvironment environment(timings);
        environment.pair();
        auto rabbit = environment.get<ServiceRabbit>();
        QSignalSpy listening(rabbit.get(), &ServiceRabbit::listening);
        std::string error = "pending";
        auto start = [](ServiceRabbit* r, RabbitMQConfig account,
                        std::string* out) -> QCoro::Task<> {
            try {
                co_await r->startListen(account);
                *out = "";
            } catch (const std::exception& e) {
                *out = e.what();
            }
        }(rabbit.get(), brokerAccount(), &error);
        QTRY_VERIFY_WITH_TIMEOUT(rabbit->manager() && rabbit->manager()->channel(), 10000);

        const QString name = QString::fromStdString(rabbit->manager()->connectionName());
        const QString dir = env("VITREL_TEST_BROKER_DIR");
        const QString connections =
            brokerScript({"ctl", dir, "list_connections", "pid", "client_properties"});
        const auto match = QRegularExpression("^(<[^>]+>)\\s.*" + QRegularExpression::escape(name),
                                              QRegularExpression::MultilineOption)
                               .match(connections);
        QVERIFY2(match.hasMatch(), qPrintable(connections));
        QVERIFY(
            !brokerScript({"ctl", dir, "close_connection", match.captured(1), "closed by the test"})
                 .isNull());

        QTRY_VERIFY_WITH_TIMEOUT(error != "pending", 25000);
        QVERIFY2(error.find("ConnectionClosed") != std::string::npos, error.c_str());
        QVERIFY(listening.isEmpty());

        QTRY_COMPARE_WITH_TIMEOUT(listening.size(), 1, 45000);
        spin(500);
        QCOMPARE(listening.size(), 1);
        // Nobody waits for this set-up: the intake asks for the current context itself.
        QCOMPARE(environment.resubscribes, 1);
        QCOMPARE(environment.logs->matching("onExchange Channel ").size(), std::size_t(1));
        PosPublisher pos(brokerAccount());
        pos.publish(environment.terminalId() + "-vitrel-app",
                    bytes(task(environment.terminalId(), context("recovered"))));
        QTRY_COMPARE_WITH_TIMEOUT(environment.contextEvents, 1, 5000);
        run(rabbit->stopListen());
    }

    void wrongPasswordFailsTheStart() {
        IntakeEnvironment environment(fast());
        auto rabbit = environment.get<ServiceRabbit>();
        RabbitMQConfig account = brokerAccount();
        account = RabbitMQConfig(account.user(), "not-the-password", account.vhost(),
                                 account.host(), account.port());
        const std::string error = failureText(rabbit->startListen(account));
        QCOMPARE(error, std::string("AuthenticationFailed: Authentication failed"));
        QVERIFY(!environment.logs->matching("An error occurred: AuthenticationFailed").empty());
        QVERIFY(environment.logs->all().find("not-the-password") == std::string::npos);
        run(rabbit->stopListen());
    }

    // The exchange exists with another type: the declaration fails, is logged as "Error: ",
    // and fails the start.
    void failedDeclarationFailsTheStart() {
        IntakeEnvironment environment(fast());
        const std::string exchange = environment.terminalId() + "-vitrel-app";
        PosPublisher pos(brokerAccount());
        run(pos.client().declareExchange(pos.channel(), ExchangeDeclaration(exchange, "fanout")));
        auto rabbit = environment.get<ServiceRabbit>();
        const std::string error = failureText(rabbit->startListen(brokerAccount()));
        QVERIFY2(error.find("ChannelError") != std::string::npos, error.c_str());
        QVERIFY2(!environment.logs->matching("Error: ").empty(), environment.logs->all().c_str());
        run(rabbit->stopListen());
    }

    // A node of this test's own is stopped and started again: the intake reconnects, declares
    // a new exchange and queue, and receives again; the context of before stays meanwhile. What
    // the POS published while the broker was away is lost with the old queue, so after the
    // set-up the intake subscribes again, and the reply's context is on screen without any new
    // publish (the subscription is played by the test: it answers with the POS's current one).
    void brokerRestartIsSurvived() {
        const QString port = env("VITREL_TEST_INTAKE_AMQP_PORT");
        const QString folder = env("VITREL_TEST_INTAKE_BROKER_DIR");
        if (port.isEmpty() || folder.isEmpty()) QSKIP("no node of its own configured");
        const auto stopNode = qScopeGuard([&] { brokerScript({"stop", folder}, port); });
        QVERIFY2(!brokerScript({"start", folder}, port).isNull(), "own node did not start");

        ServiceRabbitTimings timings;
        timings.setupDelay = 500ms;
        // Attempts far enough apart that the node is back well within the budget.
        timings.attemptInterval = 3000ms;
        IntakeEnvironment environment(timings);
        environment.pair();
        auto rabbit = environment.get<ServiceRabbit>();
        QSignalSpy listening(rabbit.get(), &ServiceRabbit::listening);
        run(rabbit->startListen(brokerAccount(port)));
        const std::string exchange = environment.terminalId() + "-vitrel-app";
        {
            PosPublisher pos(brokerAccount(port));
            pos.publish(exchange, bytes(task(environment.terminalId(), context("before"))));
            QTRY_COMPARE_WITH_TIMEOUT(environment.contextEvents, 1, 5000);
        }

        QCOMPARE(environment.resubscribes, 0);  // the first set-up completed the start
        // The POS moves on while the broker is down.
        environment.onResubscribe = [&environment] {
            environment.get<ServiceAppContext>()->setContextJson(context("while away"));
        };
        QVERIFY(!brokerScript({"stop", folder}, port).isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!rabbit->isConnected(), 10000);
        QVERIFY(!environment.logs->matching("An error occurred: ").empty());
        QCOMPARE(greeting(environment), std::optional<std::string>("before"));
        QVERIFY2(!brokerScript({"start", folder}, port).isNull(), "own node did not start again");

        QTRY_COMPARE_WITH_TIMEOUT(listening.size(), 2, 90000);
        QVERIFY(rabbit->isConnected());
        QVERIFY(listening.at(1).at(0).toString() != listening.at(0).at(0).toString());
        QTRY_COMPARE_WITH_TIMEOUT(environment.resubscribes, 1, 5000);
        QCOMPARE(greeting(environment), std::optional<std::string>("while away"));
        QCOMPARE(environment.logs->matching("onExchange Channel ").size(), std::size_t(2));
        {
            PosPublisher pos(brokerAccount(port));
            pos.publish(exchange, bytes(task(environment.terminalId(), context("after"))));
            QTRY_COMPARE_WITH_TIMEOUT(environment.contextEvents, 3, 5000);
        }
        QCOMPARE(greeting(environment), std::optional<std::string>("after"));
        run(rabbit->stopListen());
    }
};

QTEST_GUILESS_MAIN(IntakeBrokerTest)
#include "intakebrokertest.moc"
