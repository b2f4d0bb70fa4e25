// AmqpClient against the private test broker: the operations of the live feed, delivery order,
// large bodies, and how each kind of failure is reported.

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QUuid>
#include <QtTest>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "support/amqp/AmqpClient.h"
#include "testsupport/Broker.h"
#include "testsupport/TcpPauseProxy.h"

using namespace vitrel::support::amqp;
using vitrel::tests::TcpPauseProxy;
using vitrel::testsupport::amqpFailureOf;
using vitrel::testsupport::brokerSettings;
using vitrel::testsupport::hasBroker;
using vitrel::testsupport::run;

namespace {

// The UUID keeps names apart between tests and between runs on the same broker, so a declaration
// can't collide with an exchange that is still there with other properties.
std::string uniqueName(const char* prefix) {
    return std::string("vitrel-test-") + prefix + "-" +
           QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

/// An exchange with a private queue bound to it under "key" and a consumer on it: what the
/// display sets up on every connection.
struct Subscription {
    // Number returned by connect(). Every later operation names it, and it stops being valid when
    // the broker closes the channel or the connection ends.
    int channel = 0;
    std::string exchange;
    // Name made up by the broker, known only after the declaration.
    std::string queue;
};

// Runs each step to its end before the next: the bind needs both the exchange and the queue to
// exist. Nothing may be published before this returns, since a direct exchange drops a message
// that has no matching binding. Needs a client that is not connected yet or has been closed.
Subscription subscribe(AmqpClient& client) {
    Subscription s;
    s.channel = run(client.connect());
    s.exchange = uniqueName("exchange");
    // Auto-delete removes the exchange once its last binding goes, so a durable exchange does not
    // stay on the broker after the test's queue has disappeared.
    run(client.declareExchange(
        s.channel,
        ExchangeDeclaration{s.exchange, "direct", {.durable = true, .autoDelete = true}}));
    // The empty name asks the broker to generate one, and exclusive ties the queue to this
    // connection: it disappears on close, and a reconnected client has to declare and bind a new
    // one.
    s.queue = run(client.declareQueue(s.channel, QueueDeclaration{"", {.exclusive = true}}));
    run(client.bind(s.channel, s.queue, s.exchange, "key"));
    run(client.consume(s.channel, s.queue));
    return s;
}

// Port 0 lets the system choose a free port. The server is destroyed on return, so a later connect
// to that port is refused quickly rather than left hanging, and the timing in the tests comes from
// the client's own intervals.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();  // nothing listens once the server is gone
}

}  // namespace

class AmqpClientTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, and a skip here skips the
    // test itself, so the tests below can rely on a broker.
    void init() {
        if (!hasBroker()) QSKIP("no test broker in the environment (run through ctest)");
    }

    void roundTripThroughDeclaredExchangeAndPrivateQueue() {
        AmqpClient client(brokerSettings());
        // A spy records only signals emitted after it is made, so both are created before
        // subscribe(), which connects.
        QSignalSpy connected(&client, &AmqpClient::connected);
        QSignalSpy messages(&client, &AmqpClient::message);
        const Subscription s = subscribe(client);
        QCOMPARE(connected.count(), 1);
        QVERIFY(client.isConnected());
        // AMQP settles heartbeat and frame size between client and broker during the handshake.
        // These numbers therefore hold for brokerSettings() together with the test broker's
        // configuration, and a change to either can break them.
        QCOMPARE(client.heartbeatSeconds(), 5);
        QCOMPARE(client.frameMax(), 4096);
        // RabbitMQ starts the names it generates with this prefix, which shows that the name came
        // back from the broker.
        QVERIFY2(QString::fromStdString(s.queue).startsWith("amq.gen-"), s.queue.c_str());

        // The Cyrillic text takes several bytes per letter in UTF-8, so the comparison below also
        // shows that the body travels as raw bytes without conversion.
        const QByteArray body = R"({"method":"create_task","text":"Привет"})";
        run(client.publish(s.channel, s.exchange, "key", body));
        // The delivery may come in while the publish still waits for the broker's commit.
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 5000);
        // The signal's arguments are, in order, the body, the routing key and the exchange.
        QCOMPARE(messages.at(0).at(0).toByteArray(), body);
        QCOMPARE(messages.at(0).at(1).toString(), QString("key"));
        QCOMPARE(messages.at(0).at(2).toString(), QString::fromStdString(s.exchange));

        // A message for another routing key does not reach the queue.
        run(client.publish(s.channel, s.exchange, "other", "{}"));
        // Sent second on the same channel, so it cannot overtake the message before it. When it
        // turns up as message number two, the "other" message is known to have been dropped, with
        // no need for a fixed wait.
        run(client.publish(s.channel, s.exchange, "key", "last"));
        QTRY_COMPARE(messages.count(), 2);
        QCOMPARE(messages.at(1).at(0).toByteArray(), QByteArray("last"));
    }

    void closedClientConnectsAgain() {
        AmqpClient client(brokerSettings());
        QSignalSpy closed(&client, &AmqpClient::closed);
        // Made before the first connection, so it covers both connections and the close between
        // them.
        QSignalSpy errors(&client, &AmqpClient::error);
        subscribe(client);
        run(client.close());
        QVERIFY(!client.isConnected());
        // The signal may come after close() has finished, hence the wait.
        QTRY_COMPARE(closed.count(), 1);
        QSignalSpy messages(&client, &AmqpClient::message);
        // The first queue was exclusive and went with its connection, so everything is declared
        // afresh under new names.
        const Subscription s = subscribe(client);
        // Channel numbers start from 1 again on a new connection. On a connection that stays open,
        // a channel closed by the broker is replaced by one with another number, as
        // brokerErrorsAreClassified() checks.
        QCOMPARE(s.channel, 1);
        run(client.publish(s.channel, s.exchange, "key", "again"));
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 5000);
        QCOMPARE(errors.count(), 0);
    }

    void thousandMessagesArriveInOrder() {
        AmqpClient consumer(brokerSettings());
        AmqpClient publisher(brokerSettings());
        QSignalSpy messages(&consumer, &AmqpClient::message);
        const Subscription s = subscribe(consumer);
        const int channel = run(publisher.connect());
        // QCoro tasks start when they are called, so the loop puts all thousand publishes in
        // flight without waiting for one another. The vector keeps the tasks alive until the test
        // ends.
        std::vector<QCoro::Task<>> sends;
        sends.reserve(1000);
        for (int i = 0; i < 1000; ++i) {
            sends.push_back(publisher.publish(channel, s.exchange, "key", QByteArray::number(i)));
        }
        // Only the last send is awaited. A failure of an earlier one shows as a missing message
        // below.
        run(std::move(sends.back()));
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1000, 30000);
        // Message i must carry the text of i, so a lost, doubled or swapped message shows at its
        // own index.
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(messages.at(i).at(0).toByteArray(), QByteArray::number(i));
    }

    // A publish succeeds only for a message the broker took: operations fired back to back from
    // the connect to the close, with a refused one among them on the same channel.
    void publishesThatSucceedAreExactlyTheOnesThatArrive_data() {
        // Index of the publish sent to a missing exchange; -1 matches no index, so in that row
        // none is refused.
        QTest::addColumn<int>("refusedAt");
        QTest::newRow("right after connect and right before close") << -1;
        QTest::newRow("after a refusal on the same channel") << 10;
    }
    // Worked through for refusedAt = 10: publishes 0 to 9 succeed, 10 fails with ExchangeNotFound,
    // and 11 to 29 fail because the channel is gone, which leaves 10 successes and 10 deliveries.
    // For -1 all 30 succeed and arrive.
    void publishesThatSucceedAreExactlyTheOnesThatArrive() {
        QFETCH(int, refusedAt);
        constexpr int kCount = 30;
        AmqpClient consumer(brokerSettings());
        QSignalSpy messages(&consumer, &AmqpClient::message);
        const Subscription s = subscribe(consumer);

        QList<QByteArray> succeeded;
        {
            // The publisher lives only in this block, so the deliveries are counted after it is
            // closed and destroyed: a success must not depend on the connection staying up.
            AmqpClient publisher(brokerSettings());
            QSignalSpy errors(&publisher, &AmqpClient::error);
            // Nothing is awaited before the close is asked for; the client keeps the order.
            QCoro::Task<int> connecting = publisher.connect();
            // The publishes name channel 1 outright because connect() has not returned its number
            // yet; the comparison after the close request confirms that it is 1.
            std::vector<QCoro::Task<>> sends;
            for (int i = 0; i < kCount; ++i) {
                // Nobody declared the fresh name, so the broker answers this publish by closing
                // the whole channel and not just by refusing one message.
                const std::string exchange = i == refusedAt ? uniqueName("missing") : s.exchange;
                sends.push_back(publisher.publish(1, exchange, "key", QByteArray::number(i)));
            }
            // Asked for while the connect and all publishes may still be pending. The close must
            // let them finish first; if it overtook them, publishes in the first row would fail.
            QCoro::Task<> closing = publisher.close();
            QCOMPARE(run(std::move(connecting)), 1);
            for (int i = 0; i < kCount; ++i) {
                // Each task is awaited exactly once and in publish order, so the successes are
                // collected in the order in which they should arrive.
                const auto failure = amqpFailureOf(std::move(sends[i]));
                if (!failure) {
                    succeeded << QByteArray::number(i);
                } else if (i == refusedAt) {
                    QCOMPARE(failure->kind, AmqpErrorKind::ExchangeNotFound);
                } else {
                    // The broker closed the channel with the refusal.
                    QVERIFY2(i > refusedAt && refusedAt >= 0, failure->toString().c_str());
                }
            }
            run(std::move(closing));
            // The refusal is signalled once for the lost channel, and not again for each publish
            // that fails after it. The requested close signals nothing.
            QCOMPARE(errors.count(), refusedAt >= 0 ? 1 : 0);
        }
        QCOMPARE(succeeded.size(), refusedAt >= 0 ? refusedAt : kCount);
        // This wait ends as soon as the expected number is reached. The second count, after the
        // pause, catches a message that was delivered although its publish was reported as failed.
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), succeeded.size(), 10000);
        QTest::qWait(200);  // nothing else comes
        QCOMPARE(messages.count(), succeeded.size());
        for (int i = 0; i < succeeded.size(); ++i)
            QCOMPARE(messages.at(i).at(0).toByteArray(), succeeded.at(i));
    }

    void publishOnASilentConnectionFails() {
        const AmqpSettings direct = brokerSettings();
        // The client reaches the broker through this proxy, so the traffic can be stalled without
        // disturbing the shared broker or the other tests.
        TcpPauseProxy proxy(QString::fromStdString(direct.host), quint16(direct.port));
        AmqpSettings settings = direct;
        settings.port = proxy.port();
        // One second is well below the 5 s heartbeat seen in the first test, so the stalled
        // publish has a short limit of its own and ends as LostConnection. An idle connection that
        // goes silent is a HeartbeatTimeout instead.
        settings.socketTimeout = std::chrono::milliseconds(1000);
        AmqpClient client(settings);
        QSignalSpy errors(&client, &AmqpClient::error);
        const int channel = run(client.connect());
        // No queue is bound under "nobody", yet the publish succeeds: success means that the
        // broker took the message, not that a queue got it. It also proves that the path works
        // before the stall.
        run(client.publish(channel, "amq.direct", "nobody", "while the network works"));
        proxy.setPaused(true);
        const auto failure =
            amqpFailureOf(client.publish(channel, "amq.direct", "nobody", "into the stall"));
        QVERIFY(failure);
        QCOMPARE(failure->kind, AmqpErrorKind::LostConnection);
        // The awaiting caller gets the failure, and the loss of the connection is signalled
        // besides, once.
        QTRY_COMPARE(errors.count(), 1);
        QVERIFY(!client.isConnected());
    }

    void fiveMegabyteMessageArrivesWhole() {
        AmqpClient client(brokerSettings());
        QSignalSpy messages(&client, &AmqpClient::message);
        const Subscription s = subscribe(client);
        // 5 MiB is 5,242,880 bytes. With frames of at most 4096 bytes the body is split into more
        // than a thousand of them and has to be put together again on arrival.
        QByteArray body(qsizetype{5} * 1024 * 1024, '\0');
        // Since 7 and 26 share no factor, the pattern runs through all 26 letters before it
        // repeats (a, h, o, v, c and so on), so most lost or misplaced pieces change the content.
        for (qsizetype i = 0; i < body.size(); ++i) body[i] = char('a' + (i * 7) % 26);
        run(client.publish(s.channel, s.exchange, "key", body));
        // A small message straight after the large one shows that the channel is still usable and
        // that the order holds.
        run(client.publish(s.channel, s.exchange, "key", "after"));
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 2, 30000);
        // The size is compared first for a readable failure. The contents go through a plain
        // QVERIFY, which does not try to print the bodies.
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
        const auto failure = amqpFailureOf(client.connect());
        QVERIFY(failure);
        QCOMPARE(failure->kind, AmqpErrorKind::AuthenticationFailed);
        QCOMPARE(failure->text, std::string("Authentication failed"));
        // The error's text may end up in logs or on a screen, so it must not repeat the password
        // that was tried.
        QVERIFY(failure->toString().find("not-the-password") == std::string::npos);
        // A refused login is not a TCP failure: no further attempts, nothing unawaited.
        QCOMPARE(attempts.count(), 1);
        // The caller of connect() already has this failure. The signal is for a channel or
        // connection that was up and got lost.
        QCOMPARE(errors.count(), 0);
        QVERIFY(!client.isConnected());
    }

    void unreachablePortFailsAfterFiveAttemptsApart() {
        AmqpSettings settings = brokerSettings();
        settings.port = closedPort();
        // Short enough for a quick test, yet long enough to tell spaced attempts from attempts
        // made back to back.
        settings.attemptInterval = std::chrono::milliseconds(150);
        AmqpClient client(settings);
        QSignalSpy attempts(&client, &AmqpClient::connectionAttempt);
        QList<qint64> times;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&client, &AmqpClient::connectionAttempt,
                         [&] { times << clock.elapsed(); });
        const auto failure = amqpFailureOf(client.connect());
        QVERIFY(failure);
        QCOMPARE(failure->kind, AmqpErrorKind::ConnectionFailed);
        QCOMPARE(attempts.count(), 5);
        // Five attempts leave four gaps. The limit of 140 ms allows 10 ms of timer inaccuracy
        // below the configured 150.
        for (int i = 1; i < 5; ++i)
            QVERIFY2(times[i] - times[i - 1] >= 140,
                     qPrintable(QString::number(times[i] - times[i - 1])));
    }

    void brokerErrorsAreClassified_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<AmqpErrorKind>("kind");
        QTest::addColumn<int>("code");
        // Both missing things come back with reply code 404, so the code alone cannot tell an
        // exchange from a queue, and the kind has to be checked separately.
        QTest::newRow("passive declare of a missing exchange")
            << "missing exchange" << AmqpErrorKind::ExchangeNotFound << 404;
        QTest::newRow("bind of a missing queue")
            << "missing queue" << AmqpErrorKind::QueueNotFound << 404;
        QTest::newRow("exchange redeclared with another type")
            << "type mismatch" << AmqpErrorKind::ChannelError << 406;
    }
    void brokerErrorsAreClassified() {
        QFETCH(QString, operation);
        QFETCH(AmqpErrorKind, kind);
        QFETCH(int, code);
        AmqpClient client(brokerSettings());
        QSignalSpy errors(&client, &AmqpClient::error);
        const int channel = run(client.connect());
        const std::string name = uniqueName("errors");
        std::optional<AmqpError> failure;
        // A passive declare creates nothing. It only asks whether the exchange exists, and the
        // broker refuses it when it does not.
        if (operation == "missing exchange") {
            failure = amqpFailureOf(client.declareExchange(
                channel, ExchangeDeclaration{name, "direct", {.passive = true}}));
        } else if (operation == "missing queue") {
            // AMQP brokers predeclare amq.direct, so the queue is the only thing missing here.
            failure = amqpFailureOf(client.bind(channel, name, "amq.direct", "key"));
        } else {
            // This first declaration must succeed. Only the changed type in the second one, direct
            // to fanout, is then left to be refused.
            run(client.declareExchange(channel,
                                       ExchangeDeclaration{name, "direct", {.autoDelete = true}}));
            failure = amqpFailureOf(client.declareExchange(
                channel, ExchangeDeclaration{name, "fanout", {.autoDelete = true}}));
        }
        QVERIFY(failure);
        QCOMPARE(failure->kind, kind);
        QCOMPARE(failure->replyCode, code);
        // The channel is gone, which the manager must hear of too; the connection lives on.
        QTRY_COMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).value<AmqpError>().kind, kind);
        QVERIFY(client.isConnected());
        // The old number stays dead although the connection is up; using it fails with Closed and
        // does not quietly open another channel.
        const auto stale = amqpFailureOf(client.declareQueue(channel, QueueDeclaration{}));
        QVERIFY(stale);
        QCOMPARE(stale->kind, AmqpErrorKind::Closed);
        // Calling connect() on a connected client opens a fresh channel. This is how a caller
        // recovers from a channel error without a new login.
        QVERIFY(run(client.connect()) != channel);
    }

    void droppedSocketIsLostConnection() {
        const AmqpSettings direct = brokerSettings();
        TcpPauseProxy proxy(QString::fromStdString(direct.host), quint16(direct.port));
        AmqpSettings settings = direct;
        settings.port = proxy.port();
        AmqpClient client(settings);
        QSignalSpy errors(&client, &AmqpClient::error);
        QSignalSpy closed(&client, &AmqpClient::closed);
        run(client.connect());
        proxy.dropAll();
        QVERIFY(errors.wait(5000));
        const auto error = errors.at(0).at(0).value<AmqpError>();
        QCOMPARE(error.kind, AmqpErrorKind::LostConnection);
        // Only the beginning of the text is fixed, so the test does not depend on what follows it.
        QVERIFY2(error.text.starts_with("Lost connection to the server"), error.text.c_str());
        // The closed signal also follows a connection that was lost, not just one closed on
        // request.
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(!client.isConnected());
    }

    void silentBrokerIsHeartbeatTimeout() {
        const AmqpSettings direct = brokerSettings();
        TcpPauseProxy proxy(QString::fromStdString(direct.host), quint16(direct.port));
        AmqpSettings settings = direct;
        settings.port = proxy.port();
        // The shortest whole interval, so that three seconds of idling span several heartbeats and
        // the silence is noticed quickly.
        settings.heartbeatSeconds = 1;
        AmqpClient client(settings);
        QSignalSpy errors(&client, &AmqpClient::error);
        QSignalSpy closed(&client, &AmqpClient::closed);
        run(client.connect());
        QCOMPARE(client.heartbeatSeconds(), 1);
        // Heartbeats keep an idle connection alive...
        QVERIFY(!errors.wait(3000));
        // ...and their absence ends it.
        QElapsedTimer clock;
        // Started before the pause, so the measured time can't come out shorter than the silence.
        clock.start();
        proxy.setPaused(true);
        QVERIFY(errors.wait(10000));
        QCOMPARE(errors.at(0).at(0).value<AmqpError>().kind, AmqpErrorKind::HeartbeatTimeout);
        // The client has to allow the broker about a whole interval of 1000 ms, less 100 ms of
        // tolerance. Ending sooner would cut connections that are merely slow.
        QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(!client.isConnected());
    }

    // Closing and destroying never wait on the network for long: neither a broker that stopped
    // answering nor a login it never answers holds them for the socket time-out.
    void stoppingIsBoundedWhateverTheBrokerDoes_data() {
        QTest::addColumn<bool>("connectedFirst");
        QTest::addColumn<bool>("destroy");
        // The rows cross the two flags: connected or still logging in, closed or destroyed.
        QTest::newRow("silent broker, close") << true << false;
        QTest::newRow("silent broker, destroy") << true << true;
        QTest::newRow("login unanswered, cancel and close") << false << false;
        QTest::newRow("login unanswered, destroy") << false << true;
    }
    void stoppingIsBoundedWhateverTheBrokerDoes() {
        QFETCH(bool, connectedFirst);
        QFETCH(bool, destroy);
        const AmqpSettings direct = brokerSettings();
        TcpPauseProxy proxy(QString::fromStdString(direct.host), quint16(direct.port));
        AmqpSettings settings = direct;
        settings.port = proxy.port();
        // Far above the 5 s allowed below, so a stop that waited for the socket time-out would
        // fail the test.
        settings.socketTimeout = std::chrono::milliseconds(30000);
        // Held by pointer so that the destruction can take place inside the measured stretch.
        auto client = std::make_unique<AmqpClient>(settings);
        QSignalSpy errors(client.get(), &AmqpClient::error);
        std::optional<AmqpError> connectFailure;
        bool connectDone = false;
        if (connectedFirst) {
            run(client->connect());
            proxy.setPaused(true);
        } else {
            proxy.setPaused(true);
            // The closure is a temporary that is gone after this statement, while the coroutine
            // runs on. Its pointers are therefore parameters, which are copied into the
            // coroutine's frame, and not captures, which would dangle.
            [](AmqpClient* c, std::optional<AmqpError>* out, bool* done) -> QCoro::Task<> {
                try {
                    co_await c->connect();
                } catch (const AmqpException& e) {
                    *out = e.error();
                }
                *done = true;
            }(client.get(), &connectFailure, &connectDone);
            QTRY_COMPARE(proxy.connections(), 1);
            QTest::qWait(300);  // the login is sent and waits for the broker
        }

        QElapsedTimer clock;
        clock.start();
        if (destroy) {
            client.reset();
        } else {
            // Ends the pending connect first, so that close() does not have to wait behind a login
            // that will never be answered.
            if (!connectedFirst) client->cancelConnect();
            run(client->close());
        }
        // The close grace and the cut, not the 30 s socket time-out.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        if (!connectedFirst) {
            // The waiting coroutine may resume only when the event loop turns again, even after
            // the client is gone. The flag shows that it ended, and the stored error that it did
            // not end with success.
            QTRY_VERIFY(connectDone);
            QVERIFY(connectFailure);
            QCOMPARE(connectFailure->kind, AmqpErrorKind::Closed);
        }
        if (destroy) return;
        // Closing is not a failure, and the client connects again once the network is back.
        QCOMPARE(errors.count(), 0);
        QVERIFY(!client->isConnected());
        // The network has to work again before the next connect, which would otherwise stall in
        // the login as before.
        proxy.setPaused(false);
        run(client->connect());
        QVERIFY(client->isConnected());
    }

#ifndef _WIN32
    // A connect stuck where no cut reaches (here a TCP connect to a listener whose queue is
    // full, which drops the handshake; a name lookup is the same) is not waited for: the
    // destruction returns at once, and the thread left behind ends by itself.
    void destroyingDuringAStuckConnectDoesNotWait() {
        // A plain socket, because QTcpServer accepts connections from the event loop and would
        // empty the queue that has to stay full.
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(listener >= 0);
        const auto closeAll = qScopeGuard([&] { ::close(listener); });
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The port stays 0 from the initialisation, so the system picks one; getsockname() reads
        // it back below.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        QCOMPARE(::listen(listener, 0), 0);
        socklen_t length = sizeof(address);
        QCOMPARE(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        std::vector<int> queued;
        // Declared after the vector, so it runs before the vector is destroyed.
        const auto closeQueued = qScopeGuard([&] {
            for (const int fd : queued) ::close(fd);
        });
        for (int i = 0; i < 4; ++i) {
            // Non-blocking, so that the connects which find the queue full do not hang the test
            // itself. Four are more than a backlog of 0 takes in.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            queued.push_back(fd);
        }
        QTest::qWait(100);  // the queue is full from here on

        AmqpSettings settings = brokerSettings();
        settings.port = ntohs(address.sin_port);
        // One attempt limited to 3 s bounds the life of the thread left behind, which lets the
        // last check see it end within its 10 s.
        settings.connectionAttempts = 1;
        settings.socketTimeout = std::chrono::milliseconds(3000);
        auto client = std::make_unique<AmqpClient>(settings);
        QSignalSpy attempts(client.get(), &AmqpClient::connectionAttempt);
        [](AmqpClient* c) -> QCoro::Task<> {
            try {
                co_await c->connect();
            } catch (const AmqpException&) {
            }
        }(client.get());
        // The signal shows that the attempt has begun; the pause after it gives the client's
        // thread time to get into the blocking call.
        QVERIFY(attempts.wait(2000));
        QTest::qWait(200);  // inside the TCP connect

        QElapsedTimer clock;
        clock.start();
        client.reset();
        QVERIFY2(clock.elapsed() < 100, qPrintable(QString::number(clock.elapsed())));
        // The count is static since the thread outlives its client. Exactly one means that the
        // stuck thread was let go and not waited for.
        QCOMPARE(AmqpClient::retiredThreadsRunning(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(AmqpClient::retiredThreadsRunning(), 0, 10000);
    }
#endif

    void destroyedClientFailsPendingOperations() {
        AmqpSettings settings = brokerSettings();
        // The refused port and the 1 s interval leave the client between two attempts when it is
        // destroyed, so connect() is certain to be pending.
        settings.port = closedPort();
        settings.attemptInterval = std::chrono::milliseconds(1000);
        auto client = std::make_unique<AmqpClient>(settings);
        QSignalSpy attempts(client.get(), &AmqpClient::connectionAttempt);
        std::optional<AmqpError> failure;
        bool done = false;
        auto waiter = [](AmqpClient* c, std::optional<AmqpError>* out,
                         bool* flag) -> QCoro::Task<> {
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
        // Closed and not ConnectionFailed: the destruction ended the operation before its attempts
        // were used up.
        QCOMPARE(failure->kind, AmqpErrorKind::Closed);
    }
};

// Gives the tests an event loop, which signals and coroutines need, without a window system.
QTEST_GUILESS_MAIN(AmqpClientTest)
#include "amqpclienttest.moc"
