// AmqpClient against the private test broker: the operations of the live feed, delivery order,
// large bodies, and how each kind of failure is reported.

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QUuid>
#include <QtTest>

#include "Await.h"
#include "BrokerEnvironment.h"
#include "TcpPauseProxy.h"
#include "support/amqp/AmqpClient.h"

using namespace vitrel::support::amqp;
using vitrel::tests::await;
using vitrel::tests::brokerSettings;
using vitrel::tests::failureOf;
using vitrel::tests::hasBroker;
using vitrel::tests::TcpPauseProxy;

namespace {

std::string uniqueName(const char* prefix) {
    return std::string("vitrel-test-") + prefix + "-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

/// An exchange with a private queue bound to it under "key" and a consumer on it: what the
/// display sets up on every connection.
struct Subscription {
    int channel = 0;
    std::string exchange;
    std::string queue;
};

Subscription subscribe(AmqpClient& client) {
    Subscription s;
    s.channel = await(client.connect());
    s.exchange = uniqueName("exchange");
    await(client.declareExchange(s.channel, ExchangeDeclaration{s.exchange, "direct", false, true, true, false}));
    s.queue = await(client.declareQueue(s.channel, QueueDeclaration{"", false, false, true, false}));
    await(client.bind(s.channel, s.queue, s.exchange, "key"));
    await(client.consume(s.channel, s.queue));
    return s;
}

quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();  // nothing listens once the server is gone
}

}  // namespace

class AmqpClientTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        if (!hasBroker()) QSKIP("no test broker in the environment (run through ctest)");
    }

    void roundTripThroughDeclaredExchangeAndPrivateQueue() {
        AmqpClient client(brokerSettings());
        QSignalSpy connected(&client, &AmqpClient::connected);
        QSignalSpy messages(&client, &AmqpClient::message);
        const Subscription s = subscribe(client);
        QCOMPARE(connected.count(), 1);
        QVERIFY(client.isConnected());
        QCOMPARE(client.heartbeatSeconds(), 5);
        QCOMPARE(client.frameMax(), 4096);
        QVERIFY2(QString::fromStdString(s.queue).startsWith("amq.gen-"), s.queue.c_str());

        const QByteArray body = R"({"method":"create_task","text":"Привет"})";
        await(client.publish(s.channel, s.exchange, "key", body));
        QVERIFY(messages.wait(5000));
        QCOMPARE(messages.at(0).at(0).toByteArray(), body);
        QCOMPARE(messages.at(0).at(1).toString(), QString("key"));
        QCOMPARE(messages.at(0).at(2).toString(), QString::fromStdString(s.exchange));

        // A message for another routing key does not reach the queue.
        await(client.publish(s.channel, s.exchange, "other", "{}"));
        await(client.publish(s.channel, s.exchange, "key", "last"));
        QTRY_COMPARE(messages.count(), 2);
        QCOMPARE(messages.at(1).at(0).toByteArray(), QByteArray("last"));
    }

    void closedClientConnectsAgain() {
        AmqpClient client(brokerSettings());
        QSignalSpy closed(&client, &AmqpClient::closed);
        QSignalSpy errors(&client, &AmqpClient::error);
        subscribe(client);
        await(client.close());
        QVERIFY(!client.isConnected());
        QTRY_COMPARE(closed.count(), 1);
        QSignalSpy messages(&client, &AmqpClient::message);
        const Subscription s = subscribe(client);
        QCOMPARE(s.channel, 1);
        await(client.publish(s.channel, s.exchange, "key", "again"));
        QVERIFY(messages.wait(5000));
        QCOMPARE(errors.count(), 0);
    }

    void thousandMessagesArriveInOrder() {
        AmqpClient consumer(brokerSettings());
        AmqpClient publisher(brokerSettings());
        QSignalSpy messages(&consumer, &AmqpClient::message);
        const Subscription s = subscribe(consumer);
        const int channel = await(publisher.connect());
        std::vector<QCoro::Task<>> sends;
        for (int i = 0; i < 1000; ++i) {
            sends.push_back(publisher.publish(channel, s.exchange, "key", QByteArray::number(i)));
        }
        await(std::move(sends.back()));
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1000, 30000);
        for (int i = 0; i < 1000; ++i) QCOMPARE(messages.at(i).at(0).toByteArray(), QByteArray::number(i));
    }

    void fiveMegabyteMessageArrivesWhole() {
        AmqpClient client(brokerSettings());
        QSignalSpy messages(&client, &AmqpClient::message);
        const Subscription s = subscribe(client);
        QByteArray body(5 * 1024 * 1024, '\0');
        for (qsizetype i = 0; i < body.size(); ++i) body[i] = char('a' + (i * 7) % 26);
        await(client.publish(s.channel, s.exchange, "key", body));
        await(client.publish(s.channel, s.exchange, "key", "after"));
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 2, 30000);
        QCOMPARE(messages.at(0).at(0).toByteArray().size(), body.size());
        QVERIFY(messages.at(0).at(0).toByteArray() == body);
        QCOMPARE(messages.at(1).at(0).toByteArray(), QByteArray("after"));
    }

    void wrongPasswordIsAuthenticationFailed() {
        AmqpSettings settings = brokerSettings();
        settings.password = "not-the-password";
        AmqpClient client(settings);
        QSignalSpy attempts(&client, &AmqpClient::connectionAttempt);
        QSignalSpy errors(&client, &AmqpClient::error);
        const auto failure = failureOf(client.connect());
        QVERIFY(failure);
        QCOMPARE(failure->kind, AmqpErrorKind::AuthenticationFailed);
        QCOMPARE(failure->text, std::string("Authentication failed"));
        QVERIFY(failure->toString().find("not-the-password") == std::string::npos);
        // A refused login is not a TCP failure: no further attempts, nothing unawaited.
        QCOMPARE(attempts.count(), 1);
        QCOMPARE(errors.count(), 0);
        QVERIFY(!client.isConnected());
    }

    void unreachablePortFailsAfterFiveAttemptsApart() {
        AmqpSettings settings = brokerSettings();
        settings.port = closedPort();
        settings.attemptInterval = std::chrono::milliseconds(150);
        AmqpClient client(settings);
        QSignalSpy attempts(&client, &AmqpClient::connectionAttempt);
        QList<qint64> times;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&client, &AmqpClient::connectionAttempt, [&] { times << clock.elapsed(); });
        const auto failure = failureOf(client.connect());
        QVERIFY(failure);
        QCOMPARE(failure->kind, AmqpErrorKind::ConnectionFailed);
        QCOMPARE(attempts.count(), 5);
        for (int i = 1; i < 5; ++i) QVERIFY2(times[i] - times[i - 1] >= 140, qPrintable(QString::number(times[i] - times[i - 1])));
    }

    void brokerErrorsAreClassified_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<AmqpErrorKind>("kind");
        QTest::addColumn<int>("code");
        QTest::newRow("passive declare of a missing exchange") << "missing exchange" << AmqpErrorKind::ExchangeNotFound << 404;
        QTest::newRow("bind of a missing queue") << "missing queue" << AmqpErrorKind::QueueNotFound << 404;
        QTest::newRow("exchange redeclared with another type") << "type mismatch" << AmqpErrorKind::ChannelError << 406;
    }
    void brokerErrorsAreClassified() {
        QFETCH(QString, operation);
        QFETCH(AmqpErrorKind, kind);
        QFETCH(int, code);
        AmqpClient client(brokerSettings());
        QSignalSpy errors(&client, &AmqpClient::error);
        const int channel = await(client.connect());
        const std::string name = uniqueName("errors");
        std::optional<AmqpError> failure;
        if (operation == "missing exchange") {
            failure = failureOf(client.declareExchange(channel, ExchangeDeclaration{name, "direct", true}));
        } else if (operation == "missing queue") {
            failure = failureOf(client.bind(channel, name, "amq.direct", "key"));
        } else {
            await(client.declareExchange(channel, ExchangeDeclaration{name, "direct", false, false, true}));
            failure = failureOf(client.declareExchange(channel, ExchangeDeclaration{name, "fanout", false, false, true}));
        }
        QVERIFY(failure);
        QCOMPARE(failure->kind, kind);
        QCOMPARE(failure->replyCode, code);
        // The channel is gone, which the manager must hear of too; the connection lives on.
        QTRY_COMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).value<AmqpError>().kind, kind);
        QVERIFY(client.isConnected());
        const auto stale = failureOf(client.declareQueue(channel, QueueDeclaration{}));
        QVERIFY(stale);
        QCOMPARE(stale->kind, AmqpErrorKind::Closed);
        QVERIFY(await(client.connect()) != channel);
    }

    void droppedSocketIsLostConnection() {
        const AmqpSettings direct = brokerSettings();
        TcpPauseProxy proxy(QString::fromStdString(direct.host), quint16(direct.port));
        AmqpSettings settings = direct;
        settings.port = proxy.port();
        AmqpClient client(settings);
        QSignalSpy errors(&client, &AmqpClient::error);
        QSignalSpy closed(&client, &AmqpClient::closed);
        await(client.connect());
        proxy.dropAll();
        QVERIFY(errors.wait(5000));
        const auto error = errors.at(0).at(0).value<AmqpError>();
        QCOMPARE(error.kind, AmqpErrorKind::LostConnection);
        QVERIFY2(error.text.starts_with("Lost connection to the server"), error.text.c_str());
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(!client.isConnected());
    }

    void silentBrokerIsHeartbeatTimeout() {
        const AmqpSettings direct = brokerSettings();
        TcpPauseProxy proxy(QString::fromStdString(direct.host), quint16(direct.port));
        AmqpSettings settings = direct;
        settings.port = proxy.port();
        settings.heartbeatSeconds = 1;
        AmqpClient client(settings);
        QSignalSpy errors(&client, &AmqpClient::error);
        QSignalSpy closed(&client, &AmqpClient::closed);
        await(client.connect());
        QCOMPARE(client.heartbeatSeconds(), 1);
        // Heartbeats keep an idle connection alive...
        QVERIFY(!errors.wait(3000));
        // ...and their absence ends it.
        QElapsedTimer clock;
        clock.start();
        proxy.setPaused(true);
        QVERIFY(errors.wait(10000));
        QCOMPARE(errors.at(0).at(0).value<AmqpError>().kind, AmqpErrorKind::HeartbeatTimeout);
        QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(!client.isConnected());
    }

    void destroyedClientFailsPendingOperations() {
        AmqpSettings settings = brokerSettings();
        settings.port = closedPort();
        settings.attemptInterval = std::chrono::milliseconds(1000);
        auto client = std::make_unique<AmqpClient>(settings);
        QSignalSpy attempts(client.get(), &AmqpClient::connectionAttempt);
        std::optional<AmqpError> failure;
        bool done = false;
        auto waiter = [](AmqpClient* c, std::optional<AmqpError>* out, bool* flag) -> QCoro::Task<> {
            try {
                co_await c->connect();
            } catch (const AmqpException& e) {
                *out = e.error();
            }
            *flag = true;
        }(client.get(), &failure, &done);
        QVERIFY(attempts.wait(2000));
        client.reset();
        QTRY_VERIFY(done);
        QVERIFY(failure);
        QCOMPARE(failure->kind, AmqpErrorKind::Closed);
    }
};

QTEST_GUILESS_MAIN(AmqpClientTest)
#include "amqpclienttest.moc"
