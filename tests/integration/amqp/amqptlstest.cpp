// AMQP over TLS against a private broker node with a TLS listener whose certificate the test
// makes with openssl: a trusted certificate carries the connection and its messages; an
// untrusted one, or one issued for another name, is refused with a line that says so, and the
// connection manager goes through its usual reconnections and back-off.

#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include "app/services/amqp/AmqpService.h"
#include "support/amqp/AmqpClient.h"
#include "testsupport/Broker.h"
#include "testsupport/LogCapture.h"

using namespace std::chrono_literals;
using namespace vitrel::support::amqp;
using vitrel::app::services::AmqpService;
using vitrel::app::services::AmqpServiceTimings;
using vitrel::app::services::ReconnectBackoff;
using vitrel::testsupport::amqpFailureOf;
using vitrel::testsupport::brokerEnv;
using vitrel::testsupport::brokerSettings;
using vitrel::testsupport::hasBroker;
using vitrel::testsupport::run;
using vitrel::testsupport::runBrokerScript;

namespace {

// Builds a small certificate setup with the openssl program, starts a broker node that listens
// with it, and connects clients that trust it or don't. The helpers return false on failure, and
// initTestCase turns that into a failed run before the node starts. freePort binds port 0 so that
// the system picks a number, and its server closes on return, leaving that port for the node. Each
// test then takes its settings from tlsSettings, varying only the host it dials and the authority
// file it trusts. The node, its environment and its port are shared by all the tests and live
// until cleanupTestCase.
quint16 freePort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

bool openssl(const QString& folder, const QStringList& arguments) {
    QProcess process;
    // The callers pass bare file names, so this is what makes keys and certificates land in the
    // test's folder.
    process.setWorkingDirectory(folder);
    process.start("openssl", arguments);
    // The wait also returns false when openssl cannot be started or takes over 60 seconds. The
    // exit code means something only after a normal exit, so that is checked first.
    const bool ok = process.waitForFinished(60000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok) qWarning("openssl: %s", process.readAllStandardError().constData());
    return ok;
}

// An authority `name` (name.key, name.pem).
bool makeAuthority(const QString& folder, const QString& name) {
    // Self-signed, so "trusted" gives trusted.key and trusted.pem with the subject /CN=trusted.
    // -nodes leaves the key unencrypted, since nobody is there to type a passphrase.
    return openssl(folder, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                            "/CN=" + name, "-keyout", name + ".key", "-out", name + ".pem"});
}

// A server certificate for the name "localhost" only, issued by the authority.
bool makeServerCertificate(const QString& folder, const QString& authority) {
    // Only a key and a signing request so far; the authority signs the request in the last step.
    if (!openssl(folder, {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost",
                          "-keyout", "server.key", "-out", "server.csr"}))
        return false;
    QFile extensions(folder + "/server.ext");
    if (!extensions.open(QIODevice::WriteOnly)) return false;
    extensions.write("subjectAltName = DNS:localhost\n");
    // Closing flushes the buffered line, which openssl has to find when it reads the file next.
    extensions.close();
    return openssl(folder, {"x509", "-req", "-in", "server.csr", "-CA", authority + ".pem",
                            "-CAkey", authority + ".key", "-CAcreateserial", "-days", "2",
                            "-extfile", "server.ext", "-out", "server.pem"});
}

}  // namespace

class AmqpTlsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;
    QString m_nodeFolder;
    QProcessEnvironment m_nodeEnvironment;
    int m_tlsPort = 0;
    // Stays false when the suite is skipped or a certificate fails, so that cleanupTestCase does
    // not stop a node nobody started.
    bool m_started = false;

    QString file(const char* name) const { return m_files.path() + "/" + name; }

    // Starts from the ordinary broker settings and turns them towards the TLS listener. The host
    // is a parameter because the certificate is checked against the name dialled. Two attempts 100
    // ms apart keep the refusal tests short. Needs m_tlsPort, so initTestCase must have run.
    AmqpSettings tlsSettings(const std::string& host, const QString& caFile) const {
        AmqpSettings settings = brokerSettings();
        settings.host = host;
        settings.port = m_tlsPort;
        settings.tls = true;
        settings.caFile = caFile.toStdString();
        settings.connectionAttempts = 2;
        settings.attemptInterval = 100ms;
        return settings;
    }

private Q_SLOTS:
    void initTestCase() {
        if (!hasBroker()) QSKIP("needs the private test broker (run through ctest)");
        QVERIFY(m_files.isValid());
        QVERIFY(makeAuthority(m_files.path(), "trusted"));
        // Signs nothing the broker uses: it is a valid authority file that does not vouch for the
        // server.
        QVERIFY(makeAuthority(m_files.path(), "stranger"));
        QVERIFY(makeServerCertificate(m_files.path(), "trusted"));

        m_tlsPort = freePort();
        m_nodeFolder = brokerEnv("VITREL_TEST_SPARE_BROKER_DIR");
        // Kept as a member because the later "ctl" and "stop" calls must reach the node with the
        // same values it was started with.
        m_nodeEnvironment = QProcessEnvironment::systemEnvironment();
        m_nodeEnvironment.insert("VITREL_BROKER_AMQP_PORT",
                                 brokerEnv("VITREL_TEST_SPARE_AMQP_PORT"));
        m_nodeEnvironment.insert("VITREL_BROKER_TLS_PORT", QString::number(m_tlsPort));
        m_nodeEnvironment.insert("VITREL_BROKER_TLS_CERT", file("server.pem"));
        m_nodeEnvironment.insert("VITREL_BROKER_TLS_KEY", file("server.key"));
        m_nodeEnvironment.insert("VITREL_BROKER_TLS_CA", file("trusted.pem"));
        // Set before the start, so that a node which came up only partly is still stopped.
        m_started = true;
        // Only a null result counts as failure; a script that succeeds and prints nothing may
        // return an empty string.
        QVERIFY2(!runBrokerScript({"start", m_nodeFolder}, m_nodeEnvironment).isNull(),
                 "the node with the TLS listener did not start");
    }
    void cleanupTestCase() {
        if (m_started) runBrokerScript({"stop", m_nodeFolder}, m_nodeEnvironment);
    }

    // The whole exchange runs over TLS: the broker lists the connection as one.
    void trustedCertificateCarriesTheConnection() {
        AmqpClient consumer(tlsSettings("localhost", file("trusted.pem")));
        const int channel = run(consumer.connect());
        // A fresh name for each run, so that an exchange left on the node cannot clash with this
        // one.
        const std::string exchange = "tls-test-" + QUuid::createUuid().toString().toStdString();
        run(consumer.declareExchange(channel, ExchangeDeclaration{exchange, "direct", {}}));
        // With an empty name the broker invents one and returns it; bind and consume need that
        // returned name. An exclusive queue goes away with its connection.
        const std::string queue =
            run(consumer.declareQueue(channel, QueueDeclaration{"", {.exclusive = true}}));
        run(consumer.bind(channel, queue, exchange, "key"));
        // Watching begins before consuming and publishing, otherwise an early message would go
        // uncounted.
        QSignalSpy messages(&consumer, &AmqpClient::message);
        run(consumer.consume(channel, queue));

        AmqpClient publisher(tlsSettings("localhost", file("trusted.pem")));
        const int publishing = run(publisher.connect());
        // The queue is already bound with "key"; a direct exchange drops a message that no binding
        // matches. The non-ASCII name shows that the bytes arrive unchanged.
        run(publisher.publish(publishing, exchange, "key", R"({"guest":"Анна"})"));
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 10000);
        QCOMPARE(messages.at(0).at(0).toByteArray(), QByteArray(R"({"guest":"Анна"})"));

        // Asked while both clients are still open, since closed connections are not listed. Each
        // row is the port, a tab and the TLS flag: for port 40001 the text looked for is "40001",
        // a tab and "true".
        const QString connections = runBrokerScript(
            {"ctl", m_nodeFolder, "list_connections", "port", "ssl"}, m_nodeEnvironment);
        QVERIFY2(connections.contains(QString::number(m_tlsPort) + "\ttrue"),
                 qPrintable(connections));
        QVERIFY(!connections.contains(QString::number(m_tlsPort) + "\tfalse"));
        run(publisher.close());
        run(consumer.close());
    }

    // Each refusal names its reason; none of them reaches the login.
    void refusedCertificatesSayWhy_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("caFile");  // under the test's folder; empty: system store
        QTest::addColumn<QString>("reason");
        // The broker sends its authority along, which nobody here trusts.
        QTest::newRow("system store only") << "localhost"
                                           << ""
                                           << "self-signed certificate in certificate chain";
        QTest::newRow("another authority") << "localhost"
                                           << "stranger.pem"
                                           << "self-signed certificate in certificate chain";
        // The authority is the right one here, so only the name check can fail: the certificate
        // covers localhost, not the address.
        QTest::newRow("issued for another name") << "127.0.0.1"
                                                 << "trusted.pem"
                                                 << "mismatch";
    }
    void refusedCertificatesSayWhy() {
        QFETCH(QString, host);
        QFETCH(QString, caFile);
        QFETCH(QString, reason);
        // An empty name has to stay empty to mean the system store; file("") would give the path
        // of the folder itself.
        AmqpClient client(tlsSettings(host.toStdString(),
                                      caFile.isEmpty() ? QString() : file(qPrintable(caFile))));
        const auto failure = amqpFailureOf(client.connect());
        QVERIFY(failure);
        QCOMPARE(failure->kind, AmqpErrorKind::ConnectionFailed);
        const QString text = QString::fromStdString(failure->text);
        QVERIFY2(
            text.contains("TLS: the broker's certificate was refused: ") && text.contains(reason),
            qPrintable(text));
    }

    void unreadableCaFileSaysSo() {
        // No step creates missing.pem. Only the end of the path is compared below, because the
        // folder's name changes with each run.
        AmqpClient client(tlsSettings("localhost", file("missing.pem")));
        const auto failure = amqpFailureOf(client.connect());
        QVERIFY(failure);
        QVERIFY2(QString::fromStdString(failure->text).contains("missing.pem\" cannot be read"),
                 failure->text.c_str());
    }

    // A refused certificate is a failed connect like any other: logged, retried after the
    // reconnect delay, and followed by the back-off once the budget is spent.
    void refusedCertificateGoesThroughTheBackOff() {
        // Declared before the service, so it is destroyed after it and outlives everything the
        // service logs.
        vitrel::testsupport::LogCapture log;
        auto backoff = std::make_shared<ReconnectBackoff>(300ms, 500ms);
        AmqpService service(tlsSettings("localhost", file("stranger.pem")), backoff,
                            AmqpServiceTimings{100ms});
        int disconnected = 0;
        QList<AmqpError> errors;
        service.setDisconnectedHandler([&] { ++disconnected; });
        service.setErrorHandler([&](const AmqpError& error) { errors << error; });
        // Attached before connect() so that the first scheduled back-off cannot be missed.
        QSignalSpy rounds(&service, &AmqpService::backoffScheduled);
        service.connect();
        QVERIFY(rounds.wait(60000));
        // When the first back-off is scheduled, five connects have failed but the disconnected
        // handler has run four times: one of the failures does not go through it. Each of the five
        // leaves one log line. A change to the reconnect budget changes these numbers.
        QCOMPARE(errors.size(), 5);
        QCOMPARE(disconnected, 4);
        const auto lines = log.messages("TLS: the broker's certificate was refused");
        QCOMPARE(lines.size(), std::size_t(5));
        QVERIFY2(
            QString::fromStdString(lines.front()).contains("ConnectionFailed: Could not connect"),
            lines.front().c_str());
        run(service.stop());
    }
};

QTEST_GUILESS_MAIN(AmqpTlsTest)
#include "amqptlstest.moc"
