// The error reporter against a fake error-reporting service on 127.0.0.1.

#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QTest>
#include <set>
#include <thread>

#include "support/format/Json.h"
#include "support/logging/LogFilterAll.h"
#include "support/logging/LogOutput.h"
#include "support/logging/Logger.h"
#include "support/logging/OutputEvent.h"
#include "support/logging/SupportPrinter.h"
#include "support/registry/ServiceRegistry.h"
#include "support/reporting/ErrorReporter.h"
#include "support/rest/FailureReporter.h"
#include "testsupport/LocalHttpServer.h"

using namespace vitrel::support;

// Json has conversions that QCOMPARE's overloads trip over: compare and print it ourselves.
#define JSON_COMPARE(actual, expected) \
    QVERIFY2((actual) == (expected), ("got " + vitrel::support::format::dumpJson(actual)).c_str())
using format::Json;
using reporting::ErrorReporter;
using vitrel::testsupport::headerValue;
using vitrel::testsupport::LocalHttpServer;

namespace {

// Appears in the DSN and again in the expected auth header; the dead-server test searches the log
// for it, so it has to be a string that no other log text contains.
constexpr const char* kKey = "pk0123456789";

struct RecordingOutput final : logging::LogOutput {
    std::vector<logging::OutputEvent> events;
    void output(const logging::OutputEvent& e) override { events.push_back(e); }
    // Keeps only error-level lines that mention "ErrorReporter", so messages from other parts of
    // the program cannot change the counts the tests compare.
    std::vector<std::string> reporterErrors() const {
        std::vector<std::string> lines;
        for (const auto& e : events)
            if (e.level == logging::Level::Error &&
                e.text().find("ErrorReporter") != std::string::npos)
                lines.push_back(e.text());
        return lines;
    }
};

/// One envelope as the fake service received it.
struct Received {
    // Raw bytes, unparsed, so tests can search the whole body as well as single fields.
    QByteArray auth;
    QByteArray contentType;
    QByteArray body;
};

/// Splits an envelope into its header, item header and event; fails the test on a bad shape.
struct Envelope {
    // A body with fewer than two line breaks leaves these at their defaults, null values and -1.
    // Nothing fails in the parser itself; callers notice through their own checks, such as
    // is_object().
    Json header, item, event;
    qsizetype eventBytes = -1;
};
Envelope parseEnvelope(const QByteArray& body) {
    Envelope out;
    const auto first = body.indexOf('\n');
    const auto second = body.indexOf('\n', first + 1);
    if (first < 0 || second < 0) return out;
    // The last argument turns exceptions off: invalid JSON yields a discarded value, for which
    // is_object() is false.
    out.header = Json::parse(body.left(first).toStdString(), nullptr, false);
    out.item = Json::parse(body.mid(first + 1, second - first - 1).toStdString(), nullptr, false);
    QByteArray rest = body.mid(second + 1);
    // An envelope may end with a line break that is not part of the event. Counting it would make
    // eventBytes one larger than the length stated in the item header.
    if (rest.endsWith('\n')) rest.chop(1);
    out.eventBytes = rest.size();
    out.event = Json::parse(rest.toStdString(), nullptr, false);
    return out;
}

}  // namespace

// Each test gets its own server, log and logger from init() and builds its own reporter. Reports
// travel from the reporter over HTTP to the route handler, which appends them to m_received, so a
// test has to keep the event loop running until they arrive.
class ErrorReporterTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalHttpServer> m_server;
    // Chosen anew for each test and valid only after init() has started the server.
    quint16 m_port = 0;
    std::vector<Received> m_received;
    std::shared_ptr<RecordingOutput> m_log;

    std::string dsn(quint16 port) const {
        return "http://" + std::string(kKey) + "@127.0.0.1:" + std::to_string(port) + "/42";
    }
    static ErrorReporter::Options options(std::string dsn) {
        ErrorReporter::Options o;
        o.dsn = std::move(dsn);
        return o;
    }

private Q_SLOTS:
    void init() {
        m_received.clear();
        m_log = std::make_shared<RecordingOutput>();
        // The recording logger is in place before a test builds its reporter, so the reporter's
        // own complaints end up in m_log.
        registry::ServiceRegistry::instance().registerSingleton<logging::Logger>(
            std::make_shared<logging::Logger>(std::make_shared<logging::LogFilterAll>(),
                                              std::make_shared<logging::SupportPrinter>(), m_log));
        m_server = std::make_unique<LocalHttpServer>();
        m_server->route("/api/42/envelope/", [this](const QHttpServerRequest& request) {
            // Any other method is refused and not recorded, so a wrong verb shows up in the tests
            // as a missing report.
            if (request.method() != QHttpServerRequest::Method::Post)
                return QHttpServerResponse(QHttpServerResponse::StatusCode::MethodNotAllowed);
            m_received.push_back({headerValue(request, "X-Sentry-Auth"),
                                  headerValue(request, "Content-Type"), request.body()});
            return QHttpServerResponse("application/json", "{\"id\":\"x\"}");
        });
        // The port is known only once the server listens, so this has to come before the next
        // line. QVERIFY leaves init() on failure.
        QVERIFY(m_server->listen());
        m_port = m_server->port();
    }
    // Emptying the registry also removes the FailureReporter that one test registers, so it cannot
    // leak into the next test.
    void cleanup() {
        m_server.reset();
        registry::ServiceRegistry::instance().reset();
    }

    void eventArrivesAsAWellFormedEnvelope() {
        auto opts = options(dsn(m_port));
        opts.release = "vitrel-display@0.1.0";
        ErrorReporter reporter(opts);
        QVERIFY(reporter.isEnabled());
        // Added before the report because the event carries the breadcrumbs collected up to that
        // moment.
        reporter.addBreadcrumb("navigation", "ScreenHome");
        reporter.reportException(std::runtime_error("Не удалось разобрать ответ"),
                                 "#0 decode()\n#1 load()");
        // QTRY_COMPARE keeps processing events while it waits; a plain QCOMPARE would look before
        // anything was sent.
        QTRY_COMPARE(m_received.size(), std::size_t(1));

        const Received& got = m_received.front();
        QCOMPARE(got.auth,
                 QByteArray(
                     "Sentry sentry_version=7, sentry_key=pk0123456789, sentry_client=vitrel/0.1"));
        QCOMPARE(got.contentType, QByteArray("application/x-sentry-envelope"));
        const Envelope env = parseEnvelope(got.body);
        // Guards the lookups below: a truncated or invalid envelope ends the test here instead of
        // being indexed.
        QVERIFY(env.header.is_object() && env.item.is_object() && env.event.is_object());
        JSON_COMPARE(env.header["dsn"], Json(dsn(m_port)));
        JSON_COMPARE(env.header["event_id"], env.event["event_id"]);
        QVERIFY(env.header["sent_at"].is_string());
        JSON_COMPARE(env.item["type"], Json("event"));
        // The length counts bytes, not characters. The Cyrillic message takes two bytes per
        // letter, so a character count would fail here.
        QCOMPARE(env.item["length"].get<qsizetype>(), env.eventBytes);
        QCOMPARE(env.event["event_id"].get<std::string>().size(), std::size_t(32));
        JSON_COMPARE(env.event["platform"], Json("native"));
        JSON_COMPARE(env.event["level"], Json("error"));
        const Json& ex = env.event["exception"]["values"][0];
        JSON_COMPARE(ex["type"], Json("std::runtime_error"));
        JSON_COMPARE(ex["value"], Json("Не удалось разобрать ответ"));
        // The stack trace passed in has two lines, "#0" and "#1", and each becomes one frame.
        QCOMPARE(ex["stacktrace"]["frames"].size(), std::size_t(2));
        JSON_COMPARE(env.event["breadcrumbs"]["values"][0]["message"], Json("ScreenHome"));
        // The server records a request before the reporter has seen the answer, so the in-flight
        // count may still be 1 at this point and needs its own wait.
        QTRY_COMPARE(reporter.inFlightCount(), 0);
        QVERIFY(m_log->reporterErrors().empty());
    }

    // Puts a different marker word into each place a secret can sit: message, query string,
    // header, nested JSON, a list inside JSON, form data, stack trace and a plain error text. A
    // failure then names the place that leaked.
    void requestFailureArrivesWithSecretsMasked() {
        auto reporter = std::make_shared<ErrorReporter>(options(dsn(m_port)));
        // the HTTP layer finds the reporter through the registry
        registry::ServiceRegistry::instance().registerSingleton<rest::FailureReporter>(reporter);
        // Fetches the reporter by its interface, the way the HTTP layer does, so the registration
        // is tested along with the masking.
        auto failures = rest::failureReporter();
        QVERIFY(failures);

        rest::RequestFailureReport r;
        r.message = "Failed POST http://auth/token?access_token=QTOKEN,  status code: 401";
        r.mechanismDescription = "The request returned an invalid status code of 401.";
        r.url = "http://auth/token";
        r.method = "POST";
        r.queryString = "access_token=QTOKEN&a=1";
        r.headers = {{"authorization", "Bearer HEADERTOKEN"}, {"Content-Type", "application/json"}};
        r.requestBody =
            "{\"user\":{\"login\":\"till\",\"password\":\"BODYPASS\"},\"list\":[{\"refresh_token\":"
            "\"LISTTOKEN\"}]}";
        r.statusCode = 401;
        // Form-encoded rather than JSON, so masking has to handle both body formats.
        r.responseBody = "grant_type=password&password=FORMPASS&scope=x";
        r.transaction = "/token";
        r.tags = {{"error_message", "unauthorized"}, {"status_code", "401"}};
        r.stackTrace = "#0 send() with Bearer STACKTOKEN";
        failures->reportRequestFailure(r);
        failures->reportError(
            {"HttpError", "refused while sending password=ERRPASS", std::nullopt});
        QTRY_COMPARE(m_received.size(), std::size_t(2));

        // Searches the raw bytes instead of chosen fields, so a secret is found wherever in the
        // envelope it ends up.
        for (const Received& got : m_received) {
            for (const char* secret : {"QTOKEN", "HEADERTOKEN", "BODYPASS", "LISTTOKEN", "FORMPASS",
                                       "STACKTOKEN", "ERRPASS"})
                QVERIFY2(!got.body.contains(secret), secret);
        }
        const Json event = parseEnvelope(m_received[0].body).event;
        JSON_COMPARE(event["request"]["headers"]["authorization"], Json("***"));
        // Only the value is replaced; the parameter name and the harmless "a=1" stay readable.
        JSON_COMPARE(event["request"]["query_string"], Json("access_token=***&a=1"));
        // The status is a number in the response context, while the tag checked below holds it as
        // a string.
        JSON_COMPARE(event["contexts"]["response"]["status_code"], Json(401));
        JSON_COMPARE(event["exception"]["values"][0]["mechanism"]["type"],
                     Json("HttpClientIntegration"));
        JSON_COMPARE(event["tags"]["status_code"], Json("401"));
        // The login next to the masked password must survive: masking replaces single values and
        // does not discard the whole body.
        QVERIFY(m_received[0].body.contains("till"));
        QTRY_COMPARE(reporter->inFlightCount(), 0);
    }

    void burstKeepsTheNewestHundredWithoutBlocking() {
        ErrorReporter reporter(options(dsn(m_port)));
        QElapsedTimer clock;
        clock.start();
        // The loop never returns to the event loop, so nothing can be sent meanwhile and all 150
        // reports have to go through the queue.
        for (int i = 1; i <= 150; ++i) reporter.reportError("Error", "report " + std::to_string(i));
        const auto elapsed = clock.elapsed();
        // nothing went over the wire while the caller was busy
        QCOMPARE(m_received.size(), std::size_t(0));
        // The queue holds 100, so each report from the 101st on pushes out the oldest: 150 - 100 =
        // 50 dropped, namely reports 1 to 50.
        QCOMPARE(reporter.queuedCount(), std::size_t(100));
        QCOMPARE(reporter.droppedCount(), std::uint64_t(50));
        QVERIFY2(elapsed < 2000, std::to_string(elapsed).c_str());

        int mostInFlight = 0;
        QDeadlineTimer deadline(30000);
        // Pumps events by hand instead of using QTRY_COMPARE, so that the in-flight count can be
        // sampled after every pass. The deadline keeps a lost report from hanging the test.
        while (m_received.size() < 100 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            mostInFlight = std::max(mostInFlight, reporter.inFlightCount());
        }
        QCOMPARE(m_received.size(), std::size_t(100));
        // At least 1 shows that the sampling saw real traffic; at most 3 is the limit on parallel
        // sends.
        QVERIFY(mostInFlight >= 1 && mostInFlight <= 3);
        // A set drops repeats, so a size of 100 means that no report was delivered twice.
        std::set<std::string> messages;
        for (const auto& got : m_received)
            messages.insert(parseEnvelope(got.body).event["message"].get<std::string>());
        QCOMPARE(messages.size(), std::size_t(100));
        // With exactly 100 distinct messages, finding 51 to 150 also proves that none of the first
        // 50 arrived.
        for (int i = 51; i <= 150; ++i) QVERIFY(messages.count("report " + std::to_string(i)));
        QTRY_COMPARE(reporter.inFlightCount(), 0);
        QCOMPARE(reporter.queuedCount(), std::size_t(0));
        QCOMPARE(m_log->reporterErrors().size(), std::size_t(1));  // the overflow, once
    }

    void breadcrumbsAreBounded() {
        ErrorReporter reporter(options(dsn(m_port)));
        for (int i = 1; i <= 130; ++i)
            reporter.addBreadcrumb("navigation", "route " + std::to_string(i));
        reporter.reportError("Error", "with crumbs");
        QTRY_COMPARE(m_received.size(), std::size_t(1));
        const Json crumbs = parseEnvelope(m_received[0].body).event["breadcrumbs"]["values"];
        // Of 130 breadcrumbs the newest 100 remain in their original order: the first 30 are gone,
        // so the list runs from 31 to 130.
        QCOMPARE(crumbs.size(), std::size_t(100));
        JSON_COMPARE(crumbs.front()["message"], Json("route 31"));
        JSON_COMPARE(crumbs.back()["message"], Json("route 130"));
    }

    void reportFromAnotherThreadIsHandedOver() {
        ErrorReporter reporter(options(dsn(m_port)));
        // The worker has no event loop and has ended before the wait below begins, so delivery
        // must not depend on its thread. join() also keeps the captured reference valid.
        std::thread worker([&reporter] { reporter.reportError("Error", "from a worker"); });
        worker.join();
        QTRY_COMPARE(m_received.size(), std::size_t(1));
        JSON_COMPARE(parseEnvelope(m_received[0].body).event["message"], Json("from a worker"));
    }

    void deadServerIsLoggedOnceWithoutTheDsn() {
        quint16 deadPort = 0;
        {
            // Port 0 lets the system pick a free port. The probe closes at the end of this block,
            // which leaves a port number where nobody listens.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            deadPort = probe.serverPort();
        }
        auto opts = options(dsn(deadPort));
        opts.sendTimeout = std::chrono::milliseconds(2000);
        ErrorReporter reporter(opts);
        for (int i = 0; i < 8; ++i) reporter.reportError("Error", "lost " + std::to_string(i));
        // Both counts are needed: the queue can already be empty while the last sends are still
        // waiting to fail.
        QTRY_VERIFY_WITH_TIMEOUT(reporter.queuedCount() == 0 && reporter.inFlightCount() == 0,
                                 15000);
        const auto errors = m_log->reporterErrors();
        // Eight lost reports, one line: a service that is down must not flood the log.
        QCOMPARE(errors.size(), std::size_t(1));
        // The log may say that sending failed, but neither the key nor the port from the DSN may
        // appear in it.
        QVERIFY(errors.front().find(kKey) == std::string::npos);
        QVERIFY(errors.front().find(std::to_string(deadPort)) == std::string::npos);

        // the service answering with an error status is a failure of the same kind: still one line
        ErrorReporter rejected(
            options("http://" + std::string(kKey) + "@127.0.0.1:" + std::to_string(m_port) + "/9"));
        // This server is alive but has no route for project 9, so the request is answered with an
        // error status instead of failing to connect.
        rejected.reportError("Error", "to an unknown project");
        QTRY_COMPARE(rejected.inFlightCount(), 0);
        // The line from the first reporter is still in m_log, so the total is 2. Logging once
        // applies per reporter, not per process.
        QTRY_COMPARE(m_log->reporterErrors().size(),
                     std::size_t(2));  // one more reporter, one more line
    }
};

// Provides a QCoreApplication without a GUI; the server and the reporter need its event loop. The
// .moc include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ErrorReporterTest)
#include "errorreportertest.moc"
