// Guests' personal data stays on the screen: every text that carries an order context with a
// named client (the received message, a decode failure, the subscription's request and reply
// lines, an error report, the debug payload viewer and its export, the log buffer, the log file
// and standard error) keeps the phone and card numbers' last four digits only, no surname and
// no loyalty QR data; the first name stays.

#include <unistd.h>

#include <QFile>
#include <QTest>
#include <fstream>

#include "../logging/CaptureFd.h"
#include "IntakeTestSupport.h"
#include "app/services/intake/ServiceAppContext.h"
#include "app/services/intake/ServiceRabbit.h"
#include "support/debug/DebugPayload.h"
#include "support/logging/LimitedConsoleOutput.h"
#include "support/logging/LoggerSetup.h"
#include "support/reporting/Breadcrumb.h"
#include "support/reporting/ReportEvent.h"
#include "support/reporting/SentryEnvelope.h"
#include "support/rest/CompactLogInterceptor.h"
#include "support/rest/HttpResponse.h"
#include "support/rest/Masking.h"
#include "support/rest/RequestOptions.h"
#include "testsupport/SourcePaths.h"

using namespace intaketest;
using vitrel::app::services::ServiceAppContext;
using vitrel::app::services::ServiceRabbit;
using vitrel::app::services::ServiceTerminals;

namespace {

// Sends one order context through a chosen output and searches the text that comes out.
// `everySinkMasks` pairs a fresh environment, `produce` drives the named sink and returns what it
// wrote, and the two word lists say what must be missing and what must remain. `maskingRules`
// checks the rule itself, key by key, on JSON and on free text. The registry and the logging
// settings are shared by the whole process, so each row registers its services anew and `cleanup`
// detaches the log folder.
Json fixtureContext() {
    std::ifstream in(testsupport::fixturePath("models/app_context.json").toStdString());
    return Json::parse(in);
}

// What must never be seen, in the forms a text may take (as sent, digits run together).
const std::vector<std::string> kLeaks = {"916 123-45-67", "9161234567", "7700123456", "Смирнова",
                                         "5f2c9a1e"};
// What stays: the last four digits in their masked forms and the first name.
const std::vector<std::string> kKept = {"+7 *** ***-45-67", "**** 3456", "Анна"};

}  // namespace

class PersonalDataTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_logDir;

    // The text a sink produced for one context.
    std::string produce(const QString& sink, IntakeEnvironment& env, const Json& context) {
        namespace rest = support::rest;
        // The task is addressed to the display's own id, while the context inside it names the POS
        // terminal. The two ids are separate and both matter for a message.
        const std::string own = env.terminalId();
        if (sink == "received" || sink == "decode failure") {
            Json body = task(own, context);
            // Only the order number changes, from its fixture value to a text. The client's data
            // stays in the body, so it is there for a failure message to quote.
            if (sink == "decode failure")
                body["data"]["payload"]["order"]["number"] = "not a number";
            env.get<ServiceRabbit>()->onMessage(bytes(body));
            std::string reports;
            for (const auto& e : env.reporter->errors) reports += e.message + "\n";
            // A received message can leave traces in the log and in the error reports, so both are
            // returned and searched together.
            return env.logs->all() + reports;
        }
        if (sink == "request line") {
            rest::RequestOptions options;
            options.method = "POST";
            options.baseUrl = "https://terminals.test";
            options.path = "/api/v1/tasks";
            options.body = rest::RequestBody::json({{"payload", context}});
            // Nothing is sent: the interceptor builds the line from the options, and the line goes
            // through the logger into the capture.
            support::logging::log(Level::Debug, rest::CompactLogInterceptor::requestLine(options));
            return env.logs->all();
        }
        if (sink == "reply line") {
            rest::HttpResponse response;
            response.statusCode = 200;
            // The context is put in twice, once as JSON text inside a string and once as an
            // object, because masking has to reach both the escaped and the plain form.
            response.data = {{"status", 3}, {"result", context.dump()}, {"context", context}};
            support::logging::log(Level::Debug,
                                  rest::CompactLogInterceptor::responseLine(response));
            return env.logs->all();
        }
        if (sink == "error report") {
            support::reporting::ReportEvent report;
            // The same personal data sits in the message, the exception value and the reply body.
            // Each ends up as a string in the final JSON, so its quotes are escaped there.
            report.message = "Failed decode payload [" + context.dump() + "]";
            report.exceptionValue = report.message;
            support::reporting::ReportEvent::Response reply;
            reply.body = context.dump();
            report.response = reply;
            return support::reporting::SentryEnvelope::event(report, {}, "e", "t", {}).dump();
        }
        if (sink == "payload viewer and export") {
            env.get<ServiceAppContext>()->setContext(app::models::AppContext::fromJson(context));
            // What the home screen hands to the viewer, and the viewer's export text.
            support::debug::DebugPayload payload("ScreenHome");
            // The context goes in as masked JSON, taken from what the service holds after
            // `setContext` and not from the fixture, so it has been through the record's reader
            // and writer.
            payload.put("context", support::rest::Masking::json(
                                       env.get<ServiceAppContext>()->context()->toJson()));
            // The text is taken with an empty filter and with the filter "client", and both are
            // joined so that a leak in either is found.
            return payload.toFilteredText("") + payload.toFilteredText("client");
        }
        // The real pipeline: buffer, log file and standard error get the received message.
        support::logging::setDataFolder(m_logDir->path().toStdString());
        // From here on the row uses the application's own logger setup in place of relying on the
        // environment's log capture.
        support::logging::registerLogger(true);
        support::logging::setStderrMirror(true);
        // The lowest level lets detailed lines through to standard error, where the context would
        // show if masking were missed.
        support::logging::setStderrLevel(Level::Trace);
        // Capturing starts just before the message arrives, so the text holds what this message
        // writes and not the output of the setup above.
        CaptureFd err(STDERR_FILENO);
        env.get<ServiceRabbit>()->onMessage(bytes(task(own, context)));
        // The mirror is switched off and the level set to Info before any check runs, since these
        // settings outlive the row.
        support::logging::setStderrMirror(false);
        support::logging::setStderrLevel(Level::Info);
        std::string text = err.finish();
        // The buffer's entries are added to the standard error text, and the file follows below.
        // One search then covers all three outputs, and a leak in any of them fails the row.
        for (const auto& e :
             ServiceRegistry::instance().get<support::logging::LimitedConsoleOutput>()->getCash())
            text += e.text() + "\n";
        QFile file(m_logDir->filePath("app_logs.txt"));
        if (file.open(QIODevice::ReadOnly)) text += file.readAll().toStdString();
        return text;
    }

private Q_SLOTS:
    void init() { m_logDir = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        // The logger is detached from the folder first, because destroying the `QTemporaryDir`
        // deletes it. QTest calls `cleanup` after a failed check too, so the setting never passes
        // to the next row.
        support::logging::setDataFolder({});
        m_logDir.reset();
    }

    void maskingRules_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("masked");
        // Digits are replaced one for one up to the last four, and the separators stay. The
        // country code remains because a space sets it apart.
        QTest::newRow("phone with country code") << "phoneNumber"
                                                 << "+7 913 555-12-47"
                                                 << "+7 *** ***-12-47";
        // Eleven digits give seven stars and the last four digits.
        QTest::newRow("phone, digits only") << "phoneNumber"
                                            << "89135551247"
                                            << "*******1247";
        // With no separator after the code, the 7 cannot be told from the number and is hidden
        // too. Only the plus sign and the last four digits remain.
        QTest::newRow("phone, code run into the number") << "phoneNumber"
                                                         << "+79135551247"
                                                         << "+*******1247";
        // Keeping the last four of four digits would show the whole number, so all of it is
        // hidden.
        QTest::newRow("short phone") << "phoneNumber"
                                     << "1247"
                                     << "****";
        // Unlike a phone number, a card is shortened: 16 digits become one fixed group of stars
        // and the last four.
        QTest::newRow("card in groups") << "cardNumber"
                                        << "7000 1234 5678 0047"
                                        << "**** 0047";
        // Two digits become four stars, so not even the length shows.
        QTest::newRow("short card") << "cardNumber"
                                    << "47"
                                    << "****";
        // Eight letters become three stars; the mask has a fixed length and tells nothing about
        // the name.
        QTest::newRow("surname") << "surname"
                                 << "Смирнова"
                                 << "***";
        QTest::newRow("QR data") << "anonymousQrData"
                                 << "https://l.example/j?t=1"
                                 << "***";
        // An empty value gets no stars, so a reader can tell a field that was not filled in from
        // one that was hidden.
        QTest::newRow("empty stays empty") << "surname"
                                           << ""
                                           << "";
        QTest::newRow("first name stays") << "name"
                                          << "Анна"
                                          << "Анна";
        // Keys are matched without regard to case.
        QTest::newRow("any key case") << "PHONENUMBER"
                                      << "+7 913 555-12-47"
                                      << "+7 *** ***-12-47";
    }
    // One rule for JSON, for every text shape of a key and value, and masking twice is masking
    // once.
    void maskingRules() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, masked);
        const std::string k = key.toStdString();
        const std::string v = value.toStdString();
        const std::string m = masked.toStdString();
        // The key sits one level down, inside "client", so this also shows that masking descends
        // into nested objects.
        const Json json = support::rest::Masking::json({{"client", {{k, v}}}});
        QCOMPARE(json["client"][k].get<std::string>(), m);
        const Json inText = {{k, v}};
        const std::string dumped = inText.dump();
        const std::string escaped = Json(dumped).dump();  // JSON inside a JSON string
        // Four shapes of the same pair: JSON, JSON escaped inside a string, a query string and a
        // log line. The text after the value, `&x=1` or `, next`, must survive, which shows that
        // masking stops where the value ends.
        for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
                 {dumped, "{\"" + k + "\":\"" + m + "\"}"},
                 {escaped, "\"{\\\"" + k + "\\\":\\\"" + m + "\\\"}\""},
                 {k + "=" + v + "&x=1", k + "=" + m + "&x=1"},
                 {k + ": " + v + ", next", k + ": " + m + ", next"}}) {
            const std::string once = support::rest::Masking::freeText(in);
            QCOMPARE(QString::fromStdString(once), QString::fromStdString(out));
            // A text may be masked more than once on its way out, so a value already masked must
            // not change again.
            QCOMPARE(support::rest::Masking::freeText(once), once);
        }
    }

    void everySinkMasks_data() {
        QTest::addColumn<QString>("sink");
        // These names are the strings `produce` compares against. "pipeline" has no comparison of
        // its own: a name that matches none of the branches falls through to the last part.
        for (const char* sink : {"received", "decode failure", "request line", "reply line",
                                 "error report", "payload viewer and export", "pipeline"})
            QTest::newRow(sink) << QString::fromLatin1(sink);
    }
    void everySinkMasks() {
        QFETCH(QString, sink);
        IntakeEnvironment env;
        env.pair();
        Json context = fixtureContext();
        // The fixture's terminal id is replaced by the paired one, so the context comes from the
        // POS terminal that `pair` stored.
        context["terminalId"] = kPosTerminal;
        const std::string text = produce(sink, env, context);
        for (const auto& leak : kLeaks)
            QVERIFY2(text.find(leak) == std::string::npos, (leak + " in\n" + text).c_str());
        // The masked forms must be present as well. Without this check a sink that wrote nothing
        // would pass, as an empty text has no leaks.
        for (const auto& kept : kKept)
            QVERIFY2(text.find(kept) != std::string::npos, (kept + " not in\n" + text).c_str());
    }
};

QTEST_GUILESS_MAIN(PersonalDataTest)
#include "personaldatatest.moc"
