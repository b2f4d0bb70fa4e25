// AmqpService: the reconnect budget, the back-off after it, unique connection names, and
// recovery from a broker that stops, refuses the login or goes silent.

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QUuid>
#include <QtTest>

#include "app/services/amqp/AmqpService.h"
#include "support/amqp/AmqpClient.h"
#include "testsupport/Broker.h"
#include "testsupport/TcpPauseProxy.h"

using namespace std::chrono_literals;
using namespace vitrel::support::amqp;
using vitrel::app::services::AmqpService;
using vitrel::app::services::AmqpServiceTimings;
using vitrel::app::services::ReconnectBackoff;
using vitrel::tests::TcpPauseProxy;
using vitrel::testsupport::amqpFailureOf;
using vitrel::testsupport::brokerSettings;
using vitrel::testsupport::hasBroker;
using vitrel::testsupport::run;

namespace {

// A port on the loopback address that nothing listens on once the function returns, so each
// attempt is refused and the intervals measured are the manager's own.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

/// What the handlers of one manager saw, with the times of the client's TCP attempts.
struct Record {
    // Started once, on the first watch(), so that all times share one zero point.
    QElapsedTimer clock;
    QList<qint64> attempts;
    QList<qint64> errorTimes;
    QList<AmqpError> errors;
    int connected = 0;
    int disconnected = 0;

    // Call this before connect(), or the first attempts are missed. The handlers keep a pointer to
    // this record, so it must stay where it is while the service can still call them.
    void watch(AmqpService& service) {
        if (!clock.isValid()) clock.start();
        QObject::connect(&service, &AmqpService::connectionAttempt, &service,
                         [this] { attempts << clock.elapsed(); });
        service.setConnectedHandler([this] { ++connected; });
        service.setDisconnectedHandler([this] { ++disconnected; });
        // Both lists grow together, so errorTimes[i] is the moment of errors[i].
        service.setErrorHandler([this](const AmqpError& error) {
            errors << error;
            errorTimes << clock.elapsed();
        });
    }
};

/// The intake's set-up on each connection: exchange, private queue bound under "key", consumer.
QCoro::Task<> declareAndConsume(QPointer<AmqpService> service, std::string exchange, int* ready) {
    // Client and channel are read before the first suspension, while the connection just reported
    // is still the current one. Call this only from the connected handler, as the channel is
    // dereferenced unchecked.
    AmqpClient* client = service->client();
    const int channel = *service->channel();
    co_await client->declareExchange(
        channel, ExchangeDeclaration{exchange, "direct", {.durable = true, .autoDelete = true}});
    const std::string queue =
        co_await client->declareQueue(channel, QueueDeclaration{"", {.exclusive = true}});
    co_await client->bind(channel, queue, exchange, "key");
    co_await client->consume(channel, queue);
    // Reached only when all four steps succeeded, so a raised count means that messages can
    // already arrive. A failed step leaves it as it was.
    ++*ready;
}

/// Publishes one message from a connection of its own, as the POS side does.
void publishOnce(const AmqpSettings& settings, const std::string& exchange,
                 const QByteArray& body) {
    AmqpClient publisher(settings);
    const int channel = run(publisher.connect());
    run(publisher.publish(channel, exchange, "key", body));
    run(publisher.close());
}

}  // namespace

class AmqpServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unreachableBrokerSpendsBudgetThenBacksOff() {
        AmqpSettings settings = brokerSettings();
        // Set outright because closedPort() tried its port on the loopback address, while the
        // configured host may be another.
        settings.host = "127.0.0.1";
        settings.port = closedPort();
        settings.attemptInterval = 100ms;
        // First delay 300 ms, limit 500 ms: the limit is less than twice the start, so the second
        // round already reaches it.
        auto backoff = std::make_shared<ReconnectBackoff>(300ms, 500ms);
        AmqpService service(settings, backoff, AmqpServiceTimings{200ms});
        Record record;
        record.watch(service);
        QSignalSpy rounds(&service, &AmqpService::backoffScheduled);

        service.connect();
        QVERIFY(rounds.wait(20000));
        // Five connects of five attempts each, four reconnections between them.
        QCOMPARE(record.attempts.size(), 25);
        QCOMPARE(record.errors.size(), 5);
        for (const AmqpError& error : record.errors)
            QCOMPARE(error.kind, AmqpErrorKind::ConnectionFailed);
        // The handler runs before each reconnection. The fifth failure finds no attempt left and
        // schedules a back-off round instead, which gives four calls for five errors.
        QCOMPARE(record.disconnected, 4);
        QCOMPARE(service.reconnectAttemptsLeft(), 0);
        // The signal carries the number of the round and then its delay in milliseconds.
        QCOMPARE(rounds.at(0).at(0).toInt(), 1);
        QCOMPARE(rounds.at(0).at(1).toLongLong(), 300);
        // Attempts 5, 10, 15 and 20, counted from 0, are the first of a new connect and follow the
        // reconnect delay of 200 ms. All others follow the attempt interval of 100 ms.
        for (int i = 1; i < 25; ++i) {
            const qint64 gap = record.attempts[i] - record.attempts[i - 1];
            const qint64 expected =
                i % 5 == 0 ? 200 : 100;  // a new connect waits the reconnect delay
            // Allows 10 ms of timer inaccuracy.
            QVERIFY2(gap >= expected - 10,
                     qPrintable(QString("attempt %1 after %2 ms").arg(i + 1).arg(gap)));
        }

        // The round starts afresh with a full budget; the next wait doubles, up to its cap.
        QVERIFY(rounds.wait(20000));
        // Without the delay the round would start within one attempt interval (100 ms). The
        // error handler may run late on a busy machine, which shortens the measured gap.
        QVERIFY2(record.attempts[25] - record.errorTimes[4] >= 200,
                 "first round started before its delay");
        // The second round adds another 5 x 5 attempts and 5 errors, so the budget was full again.
        QCOMPARE(record.attempts.size(), 50);
        QCOMPARE(record.errors.size(), 10);
        QCOMPARE(rounds.at(1).at(0).toInt(), 2);
        // Doubling 300 gives 600, which the limit cuts to 500. The third round stays there.
        QCOMPARE(rounds.at(1).at(1).toLongLong(), 500);
        QVERIFY(rounds.wait(20000));
        QCOMPARE(rounds.at(2).at(1).toLongLong(), 500);
        QCOMPARE(record.connected, 0);
        // Called while the third round's delay is still running, so stop() has to cancel the
        // scheduled round as well as any connection.
        run(service.stop());
        QVERIFY(!rounds.wait(1500));
    }

    void restartHandlerStartsAFreshManagerWithSharedBackoff() {
        AmqpSettings settings = brokerSettings();
        settings.host = "127.0.0.1";
        settings.port = closedPort();
        // One attempt per connect keeps a round down to five refused connects.
        settings.connectionAttempts = 1;
        // Shared by all managers of this test, since the delay has to grow across replacements.
        // With a back-off of its own, each fresh manager would begin at 100 ms again.
        auto backoff = std::make_shared<ReconnectBackoff>(100ms, 1000ms);
        const AmqpServiceTimings timings{50ms};
        std::unique_ptr<AmqpService> manager;
        QList<qint64> scheduled;
        QStringList names;
        int restarts = 0;
        // What the intake does on each start: replace the manager, set its handlers, connect.
        std::function<void()> start = [&] {
            // On a restart this assignment destroys the old manager while its restart handler is
            // still running. The service must therefore use none of its members after calling that
            // handler.
            manager = std::make_unique<AmqpService>(settings, backoff, timings);
            names << QString::fromStdString(manager->connectionName());
            // The connection to the signal goes with the old manager, so it is made again for each
            // new one.
            QObject::connect(manager.get(), &AmqpService::backoffScheduled,
                             [&](int, qint64 delay) { scheduled << delay; });
            manager->setRestartHandler([&] {
                ++restarts;
                start();
            });
            manager->connect();
        };
        start();
        // The first manager spends its budget and schedules 100 ms, its replacement 200 and the
        // next one 400. The count is taken before that third delay has passed, hence only two
        // restarts.
        QTRY_COMPARE_WITH_TIMEOUT(scheduled.size(), 3, 10000);
        QCOMPARE(scheduled, (QList<qint64>{100, 200, 400}));
        QCOMPARE(restarts, 2);
        QCOMPARE(names.size(), 3);
        QVERIFY(names[0] != names[1] && names[1] != names[2]);
        QCOMPARE(manager->reconnectAttemptsLeft(), 0);
        run(manager->stop());
    }

    // The manager waits what a jittered back-off draws, both before a reconnection and before
    // a recovery round: with draws of zero five connects and the first round come at once,
    // where the plain schedule would wait 4 x 5 s and then 60 s.
    void jitteredBackoffShortensBothWaits() {
        AmqpSettings settings = brokerSettings();
        settings.host = "127.0.0.1";
        settings.port = closedPort();
        settings.connectionAttempts = 1;
        // The lambda takes the place of the random source. A draw of zero gives the shortest
        // possible wait, whatever the 60 s of the plain schedule.
        auto backoff =
            std::make_shared<ReconnectBackoff>(60000ms, 60000ms, [] { return std::uint64_t(0); });
        AmqpService service(settings, backoff, AmqpServiceTimings{5000ms});
        Record record;
        record.watch(service);
        QSignalSpy rounds(&service, &AmqpService::backoffScheduled);
        service.connect();
        // The limit of 4 s is shorter than a single plain reconnect wait of 5 s, so the test
        // passes only if those waits are shortened too.
        QVERIFY(rounds.wait(4000));
        QCOMPARE(record.errors.size(), 5);
        QCOMPARE(record.disconnected, 4);
        QCOMPARE(rounds.at(0).at(1).toLongLong(), 0);
        // With no delays the rounds follow one another at once, so their exact number depends on
        // timing and only a minimum can be asked for.
        QTRY_VERIFY_WITH_TIMEOUT(rounds.size() >= 2, 4000);
        QCOMPARE(backoff->rounds(), rounds.size());
        run(service.stop());
    }

    void wrongPasswordIsRetriedWithinTheBudget() {
        if (!hasBroker()) QSKIP("no test broker in the environment (run through ctest)");
        AmqpSettings settings = brokerSettings();
        settings.password = "wrong";
        // Given no back-off, the service uses one of its own, whose first delay shows as 5000 ms
        // at the end of this test.
        AmqpService service(settings, nullptr, AmqpServiceTimings{100ms});
        Record record;
        record.watch(service);
        QSignalSpy rounds(&service, &AmqpService::backoffScheduled);
        service.connect();
        QVERIFY(rounds.wait(20000));
        QCOMPARE(record.errors.size(), 5);
        // A refused login uses up the budget just like an unreachable broker: five connects with
        // the same error, then a back-off round.
        for (const AmqpError& error : record.errors) {
            QCOMPARE(error.kind, AmqpErrorKind::AuthenticationFailed);
            QCOMPARE(error.text, std::string("Authentication failed"));
        }
        QCOMPARE(record.disconnected, 4);
        QCOMPARE(record.attempts.size(), 5);  // one TCP attempt per connect: the socket was fine
        QCOMPARE(rounds.at(0).at(1).toLongLong(), 5000);
        run(service.stop());
    }

    void sameConfiguredNameGivesDistinctNamesAtTheBroker() {
        if (!hasBroker()) QSKIP("no test broker in the environment (run through ctest)");
        AmqpSettings settings = brokerSettings();
        // Both services get the same configured name. The random part that each adds is what tells
        // displays with equal settings apart at the broker.
        settings.connectionName = "vitrel-app";
        AmqpService first(settings);
        AmqpService second(settings);
        run(first.connect());
        run(second.connect());
        QVERIFY(first.channel() && second.channel());
        QVERIFY(first.connectionName() != second.connectionName());
        const QString listing =
            vitrel::testsupport::brokerCtl({"list_connections", "client_properties"});
        // A null string means that the script failed, unlike an empty listing, and gives a clearer
        // message than the name search below.
        QVERIFY(!listing.isNull());
        for (const AmqpService* service : {&first, &second}) {
            const QString name = QString::fromStdString(service->connectionName());
            // Eight letters or digits, an underscore, then the configured name unchanged.
            QVERIFY2(QRegularExpression("^[A-Za-z0-9]{8}_vitrel-app$").match(name).hasMatch(),
                     qPrintable(name));
            QVERIFY2(listing.contains(name), qPrintable(listing));
        }
    }

    void silentBrokerIsNoticedAndReconnected() {
        if (!hasBroker()) QSKIP("no test broker in the environment (run through ctest)");
        const AmqpSettings direct = brokerSettings();
        TcpPauseProxy proxy(QString::fromStdString(direct.host), quint16(direct.port));
        AmqpSettings settings = direct;
        settings.port = proxy.port();
        settings.heartbeatSeconds = 1;
        AmqpService service(settings, nullptr, AmqpServiceTimings{300ms});
        Record record;
        record.watch(service);
        run(service.connect());
        QCOMPARE(record.connected, 1);
        proxy.setPaused(true);
        QTRY_COMPARE_WITH_TIMEOUT(record.errors.size(), 1, 10000);
        QCOMPARE(record.errors.at(0).kind, AmqpErrorKind::HeartbeatTimeout);
        // Lifted only after the error has come in, because traffic that resumed earlier could keep
        // the old connection alive.
        proxy.setPaused(false);
        QTRY_COMPARE_WITH_TIMEOUT(record.connected, 2, 10000);
        QCOMPARE(record.disconnected, 1);
        // A successful connection refills the budget: one attempt was spent on the way back, and
        // all five are there again.
        QCOMPARE(service.reconnectAttemptsLeft(), 5);
    }

    void stoppedBrokerIsReconnectedWithinTheBudget() {
        if (!hasBroker()) QSKIP("no test broker in the environment (run through ctest)");
        // A node of this test's own, so stopping it disturbs no other test.
        const QString folder = vitrel::testsupport::brokerEnv("VITREL_TEST_SPARE_BROKER_DIR");
        // The script is given the spare node's port through the environment. Without it the script
        // could not tell this node's port from the shared one's.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VITREL_BROKER_AMQP_PORT",
                           vitrel::testsupport::brokerEnv("VITREL_TEST_SPARE_AMQP_PORT"));
        // Set up before the start, so the node is stopped even when the start fails halfway or a
        // later check leaves the test.
        const auto stopNode = qScopeGuard([&] {
            vitrel::testsupport::runBrokerScript({"stop", folder}, environment);
        });
        QVERIFY2(!vitrel::testsupport::runBrokerScript({"start", folder}, environment).isNull(),
                 "spare node did not start");

        AmqpSettings settings = brokerSettings();
        settings.port = vitrel::testsupport::brokerEnv("VITREL_TEST_SPARE_AMQP_PORT").toInt();
        // The product's waits, with attempts far enough apart that the node restarts well
        // within the budget even on a busy machine.
        settings.attemptInterval = 3000ms;
        // No back-off or timings are passed, so the service's defaults apply.
        AmqpService service(settings);
        Record record;
        record.watch(service);
        // Chosen once and kept across the restart, so both the new set-up and the second publisher
        // use the same exchange name.
        const std::string exchange =
            "vitrel-test-restart-" +
            QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        int ready = 0;
        // Takes the place of the handler set by watch(), so it has to count the connection itself.
        // It runs again after the reconnection and repeats the whole set-up, since the private
        // queue does not survive its connection.
        service.setConnectedHandler([&] {
            ++record.connected;
            declareAndConsume(&service, exchange, &ready);
        });
        QByteArrayList received;
        service.connect();
        QTRY_COMPARE_WITH_TIMEOUT(ready, 1, 15000);
        // Connected just once. The second message arrives through this same connection, so the
        // service has to keep its client object across a reconnection.
        QObject::connect(service.client(), &AmqpClient::message, &service,
                         [&](const QByteArray& body) { received << body; });
        publishOnce(settings, exchange, "before");
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 5000);

        QVERIFY(!vitrel::testsupport::runBrokerScript({"stop", folder}, environment).isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!record.errors.isEmpty(), 10000);
        // A node that shuts down in order announces it with reply code 320, so the error is
        // ConnectionClosed and not the LostConnection of a socket that breaks without a word.
        QCOMPARE(record.errors.at(0).kind, AmqpErrorKind::ConnectionClosed);
        QCOMPARE(record.errors.at(0).replyCode, 320);
        QVERIFY2(!vitrel::testsupport::runBrokerScript({"start", folder}, environment).isNull(),
                 "spare node did not restart");

        QTRY_COMPARE_WITH_TIMEOUT(ready, 2, 60000);
        // How many reconnections are needed depends on how long the node takes to start, so only a
        // minimum is checked.
        QVERIFY(record.disconnected >= 1);
        QCOMPARE(service.reconnectAttemptsLeft(), 5);
        QVERIFY(service.backoff().rounds() == 0);
        // The exchange went with the node (auto-delete) and was declared again.
        publishOnce(settings, exchange, "after");
        // Exactly two in all: the new message came through and the first was not delivered a
        // second time.
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 5000);
        QCOMPARE(received.at(1), QByteArray("after"));
        run(service.stop());
    }
};

QTEST_GUILESS_MAIN(AmqpServiceTest)
#include "amqpservicetest.moc"
