// The display process on SIGTERM: it is paired (the pairing payload in its preferences), pos-sim
// in this process answers its backend calls and hands out the private broker behind a relay.
// Whatever the broker does (answering, fallen silent with the socket open, or never answering
// the login), the process ends with status 0 within 2 s, and a broker that answers sees the
// connection closed by the display, not timed out.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "testsupport/Broker.h"
#include "testsupport/PosSimHarness.h"
#include "testsupport/TcpPauseProxy.h"
#include "testsupport/TestFiles.h"

using namespace vitrel;

namespace {

constexpr qint64 kQuitLimitMs = 2000;

/// The broker's own log as far as it is written.
QString brokerLog() {
    QString text;
    const QDir folder(testsupport::brokerEnv("VITREL_TEST_BROKER_DIR") + QStringLiteral("/log"));
    for (const QString& name : folder.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
    }
    return text;
}

/// The broker's lines about the connection that came from `port`, with the continuation lines
/// that give the reason of an abnormal end.
QString brokerLinesAbout(quint16 port) {
    const QString marker = QStringLiteral("127.0.0.1:%1 ->").arg(port);
    QString found;
    const QStringList lines = brokerLog().split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).contains(marker)) continue;
        found += lines.at(i) + QLatin1Char('\n');
        if (i + 1 < lines.size()) found += lines.at(i + 1) + QLatin1Char('\n');
    }
    return found;
}

}  // namespace

class StopTest : public QObject {
    Q_OBJECT

    std::unique_ptr<tests::TcpPauseProxy> proxy;
    std::unique_ptr<tests::PosSimHarness> sim;
    std::unique_ptr<QTemporaryDir> folder;

private Q_SLOTS:
    void init() {
        if (!testsupport::hasBroker())
            QSKIP("no test broker in the environment (run through ctest)");
        const auto broker = testsupport::brokerSettings();
        proxy = std::make_unique<tests::TcpPauseProxy>(QString::fromStdString(broker.host),
                                                       quint16(broker.port));
        tools::possim::SimSettings settings = tests::simOnBroker(broker);
        settings.amqpPort = QString::number(proxy->port());
        settings.amqpEnabled = false;  // the relay carries the display's connection only
        sim = std::make_unique<tests::PosSimHarness>(settings);
        QVERIFY2(!sim->error, qPrintable(sim->error.value_or(QString())));

        // Paired already: the stored payload is what the payloads service gives for the code.
        const QByteArray token = sim->token(settings.password);
        QVERIFY(!token.isEmpty());
        const auto payload = sim->send("GET", QStringLiteral("/api/v1/payload/") + settings.code,
                                       {}, tests::PosSimHarness::bearer(token));
        QCOMPARE(payload.status, 200);
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(folder->filePath("data")));
        const support::format::Json preferences = {
            {"ServicePayloads.keyPayload", payload.json().dump()}};
        QVERIFY(testsupport::writeFile(folder->filePath("data/preferences.json"),
                                       QByteArray::fromStdString(preferences.dump())));
        const support::format::Json config = {
            {"authBaseUrl", sim->url(QString()).toStdString()},
            {"payloadsBaseUrl", sim->url(QString()).toStdString()},
            {"terminalsBaseUrl", sim->url(QString()).toStdString()},
            {"serviceAccountUsername", settings.username.toStdString()},
            {"serviceAccountPassword", settings.password.toStdString()},
            {"sentryDsn", ""}};
        QVERIFY(testsupport::writeFile(folder->filePath("config.json"),
                                       QByteArray::fromStdString(config.dump())));
    }

    void cleanup() {
        sim.reset();
        proxy.reset();
        folder.reset();
    }

    void sigtermEndsTheProcessInOrderWithinTwoSeconds_data() {
        QTest::addColumn<QString>("broker");
        QTest::newRow("healthy broker") << "healthy";
        QTest::newRow("silent broker") << "silent";
        QTest::newRow("connect in progress") << "connecting";
    }
    void sigtermEndsTheProcessInOrderWithinTwoSeconds() {
        QFETCH(QString, broker);
        if (broker == "connecting") proxy->setPaused(true);  // the login is never answered

        QProcess display;
        QByteArray log;
        QObject::connect(&display, &QProcess::readyReadStandardError, &display,
                         [&] { log += display.readAllStandardError(); });
        QSignalSpy finished(&display, &QProcess::finished);
        display.start(
            QStringLiteral(VITREL_DISPLAY),
            {QStringLiteral("--config"), folder->filePath("config.json"),
             QStringLiteral("--data-dir"), folder->filePath("data"), QStringLiteral("--log-stderr"),
             QStringLiteral("-platform"), QStringLiteral("offscreen")});
        QVERIFY(display.waitForStarted(10000));

        if (broker == "connecting") {
            QTRY_VERIFY_WITH_TIMEOUT(proxy->connections() == 1, 30000);
            QTest::qWait(500);  // the login goes out and hangs
        } else {
            // Listening: the exchange and the private queue are set up.
            QTRY_VERIFY2_WITH_TIMEOUT(log.contains("onConsumer"), log.constData(), 30000);
            if (broker == "silent") proxy->setPaused(true);
        }
        QVERIFY(finished.isEmpty());

        QElapsedTimer clock;
        clock.start();
        display.terminate();  // SIGTERM
        QVERIFY2(finished.wait(10000), log.constData());
        const qint64 took = clock.elapsed();
        qInfo("%s: exit %lld ms after SIGTERM", qPrintable(broker), static_cast<long long>(took));
        log += display.readAllStandardError();
        QCOMPARE(display.exitStatus(), QProcess::NormalExit);
        QCOMPARE(display.exitCode(), 0);
        QVERIFY2(took < kQuitLimitMs, qPrintable(QString::number(took)));
        QVERIFY2(log.contains("stop requested (SIGTERM)"), log.constData());
        QVERIFY2(log.contains("] stopped"), log.constData());

        if (broker != "healthy") return;
        // The broker tells a connection the client closed from one it lost or timed out.
        const quint16 port = proxy->upstreamPorts().constFirst();
        QTRY_VERIFY_WITH_TIMEOUT(brokerLinesAbout(port).contains("closing AMQP connection"), 10000);
        const QString lines = brokerLinesAbout(port);
        QVERIFY2(lines.contains(QRegularExpression(
                     QStringLiteral(R"(\[info\].*closing AMQP connection.*vhost: 'vitrel')"))),
                 qPrintable(lines));
        QVERIFY2(!lines.contains("unexpectedly closed") && !lines.contains("missed heartbeats"),
                 qPrintable(lines));
    }
};

QTEST_MAIN(StopTest)
#include "stoptest.moc"
