#include <QTest>
#include <deque>

#include "support/format/Json.h"
#include "support/reporting/Breadcrumb.h"
#include "support/reporting/ErrorReporter.h"
#include "support/reporting/ReportEvent.h"
#include "support/reporting/ReportScrubber.h"
#include "support/reporting/SentryDsn.h"
#include "support/reporting/SentryEnvelope.h"
#include "support/rest/Masking.h"

using namespace vitrel::support::reporting;

// Json has conversions that QCOMPARE's overloads trip over: compare and print it ourselves.
#define JSON_COMPARE(actual, expected) \
    QVERIFY2((actual) == (expected), ("got " + vitrel::support::format::dumpJson(actual)).c_str())
using vitrel::support::format::Json;
using vitrel::support::rest::Masking;

class SentryEnvelopeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dsn_data() {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("envelopeUrl");  // empty: not a valid DSN
        QTest::addColumn<QString>("publicDsn");
        QTest::newRow("https") << "https://abc123@o1.ingest.example.com/42"
                               << "https://o1.ingest.example.com/api/42/envelope/"
                               << "https://abc123@o1.ingest.example.com/42";
        QTest::newRow("port") << "http://k@127.0.0.1:9000/7"
                              << "http://127.0.0.1:9000/api/7/envelope/"
                              << "http://k@127.0.0.1:9000/7";
        QTest::newRow("path prefix") << "https://k@host/sentry/7/"
                                     << "https://host/sentry/api/7/envelope/"
                                     << "https://k@host/sentry/7";
        QTest::newRow("old secret key dropped") << "https://pub:sec@host/7"
                                                << "https://host/api/7/envelope/"
                                                << "https://pub@host/7";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("no key") << "https://host/42"
                                << ""
                                << "";
        QTest::newRow("no project") << "https://k@host/"
                                    << ""
                                    << "";
        QTest::newRow("ftp") << "ftp://k@host/42"
                             << ""
                             << "";
        QTest::newRow("query") << "https://k@host/42?x=1"
                               << ""
                               << "";
        QTest::newRow("not a url") << "::::"
                                   << ""
                                   << "";
        QTest::newRow("project with slash trick") << "https://k@host/42%2F..%2F1"
                                                  << ""
                                                  << "";
    }
    void dsn() {
        QFETCH(QString, dsn);
        QFETCH(QString, envelopeUrl);
        QFETCH(QString, publicDsn);
        const auto parsed = SentryDsn::parse(dsn.toStdString());
        QCOMPARE(parsed.has_value(), !envelopeUrl.isEmpty());
        if (!parsed) return;
        QCOMPARE(parsed->envelopeUrl().toString(), envelopeUrl);
        QCOMPARE(QString::fromStdString(parsed->publicDsn()), publicDsn);
    }

    void authHeader() {
        const auto dsn = SentryDsn::parse("https://abc123@host/42");
        QVERIFY(dsn);
        QCOMPARE(
            dsn->authHeader("vitrel/0.1"),
            QByteArray("Sentry sentry_version=7, sentry_key=abc123, sentry_client=vitrel/0.1"));
    }

    // Each row: text holding a secret value; the value must be gone and the kept text stay.
    void scrubText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("kept");
        QTest::newRow("form") << "grant_type=password&username=till&password=p4ss&x=1"
                              << "p4ss"
                              << "grant_type=password&username=till&password=***&x=1";
        QTest::newRow("json") << "{\"password\": \"p4ss\", \"user\": \"u\"}"
                              << "p4ss"
                              << "\"user\"";
        QTest::newRow("truncated json") << "{\"data\":{\"access_token\":\"eyJ.abc.def"
                                        << "eyJ.abc.def"
                                        << "{\"data\":{\"access_token\":\"";
        QTest::newRow("escaped json in text")
            << "body \"{\\\"refresh_token\\\":\\\"r-1\\\",\\\"a\\\":1}\""
            << "r-1"
            << "\\\"a\\\":1";
        QTest::newRow("number value") << "{\"password\":12345,\"a\":2}"
                                      << "12345"
                                      << "\"a\":2";
        QTest::newRow("object value") << "{\"password\":{\"x\":\"inner\"},\"a\":2}"
                                      << "inner"
                                      << "\"a\":2";
        QTest::newRow("query") << "GET https://h/p?access_token=tok9&page=2 failed"
                               << "tok9"
                               << "&page=2 failed";
        QTest::newRow("header line") << "Authorization: Bearer abc.def-ghi; Accept: */*"
                                     << "abc.def-ghi"
                                     << "Accept: */*";
        QTest::newRow("bare bearer") << "token was bearer Zm9vYmFy== then"
                                     << "Zm9vYmFy"
                                     << "then";
        QTest::newRow("upper case key") << "note: PASSWORD=Secret1 next"
                                        << "Secret1"
                                        << "next";
        QTest::newRow("api key header") << "X-Api-Key: k-123 ok"
                                        << "k-123"
                                        << "ok";
        // The same keys as bodies and headers: a settings PIN or a cookie in a log line.
        QTest::newRow("settings pin") << R"(Received {"data":{"settings_pin":"2580"},"x":1} )"
                                      << "2580"
                                      << R"("x":1)";
        QTest::newRow("cookie line") << "Set-Cookie: sid=abc123 next"
                                     << "abc123"
                                     << "next";
    }
    void scrubText() {
        QFETCH(QString, text);
        QFETCH(QString, secret);
        QFETCH(QString, kept);
        const std::string out = Masking::text(text.toStdString());
        QVERIFY2(out.find(secret.toStdString()) == std::string::npos, out.c_str());
        QVERIFY2(out.find(kept.toStdString()) != std::string::npos, out.c_str());
    }

    void scrubLeavesOrdinaryTextAlone() {
        const std::string text =
            "Failed POST https://h/api/v1/token,  status code: 500 (passwords are hashed)";
        QCOMPARE(Masking::freeText(text), text);
    }

    void cutKeepsUtf8Whole() {
        const std::string text = "ЖЖЖЖ";  // two bytes each
        const std::string out = ReportScrubber::cut(text, 3);
        QCOMPARE(out.substr(0, 2), std::string("Ж"));
        QVERIFY(QString::fromUtf8(out.c_str()).toUtf8().toStdString() == out);
        QCOMPARE(ReportScrubber::cut(text, 100), text);
    }

    void eventShape() {
        ReportEvent report;
        report.message = "Failed GET http://h/api/v1/payload/1?access_token=q1,  status code: 404";
        report.exceptionType = "HttpClientError";
        report.exceptionValue = report.message;
        report.mechanism = "HttpClientIntegration";
        report.mechanismDescription = "The request returned an invalid status code of 404.";
        report.stackTrace = "#0 inner()\n#1 middle()\n\n#2 outer()\n";
        report.request = ReportEvent::Request{"http://h/api/v1/payload/1",
                                              "GET",
                                              "access_token=q1",
                                              {{"Authorization", "Bearer t0k"}, {"Accept", "*/*"}},
                                              "{\"nested\":{\"password\":\"p1\"}}"};
        report.response = ReportEvent::Response{
            404, "{\"detail\":\"нет такого кода\",\"refresh_token\":\"r2\"}", 48};
        report.transaction = "/api/v1/payload/1";
        report.tags = {{"error_message", "нет такого кода"}, {"status_code", "404"}};
        std::deque<Breadcrumb> crumbs = {{"2024-01-01T00:00:00.000Z", "navigation", "ScreenHome"}};

        const Json e = SentryEnvelope::event(report, crumbs, "0123456789abcdef0123456789abcdef",
                                             "2024-01-01T00:00:01.000Z",
                                             {"vitrel-display@0.1.0", "test", "vitrel"});
        JSON_COMPARE(e["event_id"], Json("0123456789abcdef0123456789abcdef"));
        JSON_COMPARE(e["platform"], Json("native"));
        JSON_COMPARE(e["level"], Json("error"));
        JSON_COMPARE(e["logger"], Json("vitrel"));
        JSON_COMPARE(e["release"], Json("vitrel-display@0.1.0"));
        const Json& ex = e["exception"]["values"][0];
        JSON_COMPARE(ex["type"], Json("HttpClientError"));
        JSON_COMPARE(ex["mechanism"]["type"], Json("HttpClientIntegration"));
        // oldest frame first, blank lines skipped
        JSON_COMPARE(ex["stacktrace"]["frames"], Json::array({{{"function", "#2 outer()"}},
                                                              {{"function", "#1 middle()"}},
                                                              {{"function", "#0 inner()"}}}));
        JSON_COMPARE(e["request"]["method"], Json("GET"));
        JSON_COMPARE(e["request"]["headers"]["Authorization"], Json("***"));
        JSON_COMPARE(e["request"]["headers"]["Accept"], Json("*/*"));
        JSON_COMPARE(e["contexts"]["response"]["status_code"], Json(404));
        JSON_COMPARE(e["contexts"]["response"]["body_size"], Json(48));
        JSON_COMPARE(e["tags"]["error_message"], Json("нет такого кода"));
        JSON_COMPARE(e["transaction"], Json("/api/v1/payload/1"));
        JSON_COMPARE(e["breadcrumbs"]["values"][0]["category"], Json("navigation"));

        const std::string text = vitrel::support::format::dumpJson(e);
        for (const char* secret : {"q1", "t0k", "p1", "r2"}) {
            const std::string quoted = std::string("\"") + secret + "\"";
            QVERIFY2(text.find(quoted) == std::string::npos &&
                         text.find(std::string("=") + secret) == std::string::npos,
                     secret);
        }
        QVERIFY(text.find("нет такого кода") != std::string::npos);
    }

    void envelopeLines() {
        const std::string event = "{\"event_id\":\"e1\",\"message\":\"Ошибка\"}";
        const QByteArray env =
            SentryEnvelope::envelope("e1", "https://k@h/1", "2024-01-01T00:00:00.000Z", event);
        const QList<QByteArray> lines = env.split('\n');
        QCOMPARE(lines.size(), 4);  // three lines, each ended by a line break
        JSON_COMPARE(Json::parse(lines[0].toStdString()),
                     Json::parse("{\"event_id\":\"e1\",\"dsn\":\"https://k@h/"
                                 "1\",\"sent_at\":\"2024-01-01T00:00:00.000Z\"}"));
        const Json item = Json::parse(lines[1].toStdString());
        JSON_COMPARE(item["type"], Json("event"));
        QCOMPARE(item["length"].get<qsizetype>(), lines[2].size());  // bytes, not characters
        QCOMPARE(lines[2].toStdString(), event);
        QVERIFY(lines[3].isEmpty());
    }

    void emptyDsnSendsNothing() {
        ErrorReporter reporter(ErrorReporter::Options{});
        QVERIFY(!reporter.isEnabled());
        reporter.reportError("std::runtime_error", "boom");
        reporter.addBreadcrumb("navigation", "ScreenHome");
        QCOMPARE(reporter.queuedCount(), std::size_t(0));
        QCOMPARE(reporter.inFlightCount(), 0);
        ErrorReporter::Options bad;
        bad.dsn = "not a dsn";
        ErrorReporter invalid(bad);
        QVERIFY(!invalid.isEnabled());
    }
};

QTEST_GUILESS_MAIN(SentryEnvelopeTest)
#include "sentryenvelopetest.moc"
