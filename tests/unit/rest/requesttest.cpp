// The application's request: the error answer mapping, the default error displays, the 401
// reaction and the failure reports.

#include <QtTest>

#include <QCoro/QCoroTimer>

#include "app/api/pipeline/Request.h"
#include "app/api/pipeline/RequestExceptionMapper.h"
#include "app/api/pipeline/SessionSink.h"
#include "app/branding/text/AppTranslates.h"
#include "support/format/Json.h"
#include "support/registry/ServiceRegistry.h"
#include "testsupport/RestFakes.h"

using namespace vitrel::support::rest;
using vitrel::app::api::Request;
using vitrel::app::api::RequestExceptionMapper;
using vitrel::app::api::RequestFlags;
using vitrel::app::api::SessionSink;
using vitrel::app::branding::AppTranslates;
using vitrel::support::registry::ServiceRegistry;

namespace {

QString text(AppTranslates key) {
    return QString::fromUtf8(vitrel::app::branding::defaultText(key).data());
}

HttpResponse answer(int status, const std::string& body,
                    const std::string& contentType = "application/json") {
    HttpResponse r;
    r.statusCode = status;
    if (!contentType.empty()) r.headers.set("content-type", contentType);
    r.body = QByteArray::fromStdString(body);
    r.request.baseUrl = "https://pay.test";
    r.request.path = "/api/v1/payload/1234";
    r.decodeBody();
    return r;
}

struct FakeSession : SessionSink {
    bool token = true;
    int cleared = 0;
    bool isContainsToken() const override { return token; }
    void signOut() override {
        ++cleared;
        token = false;
    }
};

QCoro::Task<int> later(std::function<int()> produce) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    co_return produce();
}

enum class Outcome { Response, Status401, Status500, NoAnswer, Undecodable };

std::function<int()> producer(Outcome outcome) {
    switch (outcome) {
        case Outcome::Response:
            return [] { return 1; };
        case Outcome::Status401:
            return []() -> int {
                throw HttpError::badResponse(answer(401, R"({"detail":"expired"})"));
            };
        case Outcome::Status500:
            return []() -> int {
                throw HttpError::badResponse(answer(500, R"({"detail":"Сервер устал"})"));
            };
        case Outcome::NoAnswer:
            return []() -> int {
                RequestOptions o;
                o.baseUrl = "https://pay.test";
                throw HttpError(HttpErrorType::ConnectionError, o, "Connection refused");
            };
        case Outcome::Undecodable:
            return []() -> int {
                throw vitrel::support::format::JsonFormatError("\"port\" is not text");
            };
    }
    return {};
}

}  // namespace

class RequestTest : public QObject {
    Q_OBJECT

    std::shared_ptr<resttest::RecordingAlertPresenter> m_alerts;
    std::shared_ptr<resttest::RecordingToaster> m_toaster;
    std::shared_ptr<resttest::RecordingProgressHost> m_progress;
    std::shared_ptr<resttest::RecordingFailureReporter> m_reporter;
    std::shared_ptr<FakeSession> m_session;
    std::unique_ptr<resttest::LogCapture> m_log;

    template <class Flags = RequestFlags>
    std::unique_ptr<Request<int>> request(Outcome outcome, Flags flags = {}) {
        return std::make_unique<Request<int>>(later(producer(outcome)), flags);
    }

private Q_SLOTS:
    void init() {
        m_alerts = std::make_shared<resttest::RecordingAlertPresenter>();
        m_toaster = std::make_shared<resttest::RecordingToaster>();
        m_progress = std::make_shared<resttest::RecordingProgressHost>();
        m_reporter = std::make_shared<resttest::RecordingFailureReporter>();
        m_session = std::make_shared<FakeSession>();
        auto& registry = ServiceRegistry::instance();
        registry.registerSingleton<AlertPresenter>(m_alerts);
        registry.registerSingleton<Toaster>(m_toaster);
        registry.registerSingleton<ProgressHost>(m_progress);
        registry.registerSingleton<FailureReporter>(m_reporter);
        registry.registerSingleton<SessionSink>(m_session);
        m_log = std::make_unique<resttest::LogCapture>();
    }
    void cleanup() {
        m_log.reset();
        ServiceRegistry::instance().reset();
    }

    void mapsErrorAnswers_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("displayText");  // "?" for the errorUnknown text
        QTest::addColumn<QString>("key");          // "<none>" for an absent key
        QTest::newRow("blank error, detail text") << R"({"error":"  ","detail":"Код не найден"})"
                                                  << "application/json"
                                                  << "Код не найден"
                                                  << R"({"error":"  ","detail":"Код не найден"})";
        QTest::newRow("error is a number") << R"({"error":5})"
                                           << "application/json"
                                           << "?"
                                           << R"({"error":5})";
        QTest::newRow("text that is not JSON") << "Bad Gateway"
                                               << "text/html"
                                               << "?"
                                               << "Bad Gateway";
        QTest::newRow("error_code and error") << R"({"error_code":"E1","error":"Нет"})"
                                              << "application/json"
                                              << "Нет"
                                              << "E1";
        QTest::newRow("error_code null") << R"({"error_code":null,"detail":"d"})"
                                         << "application/json"
                                         << "d"
                                         << "<none>";
        QTest::newRow("numeric error_code") << R"({"error_code":404,"detail":"Код не найден"})"
                                            << "application/json"
                                            << "Код не найден"
                                            << "404";
        QTest::newRow("error_code object") << R"({"error_code":{"n":7},"error":"Нет"})"
                                           << "application/json"
                                           << "Нет"
                                           << R"({"n":7})";
        QTest::newRow("JSON sent as text") << R"({"error":"x"})"
                                           << "text/plain"
                                           << "x"
                                           << R"({"error":"x"})";
        QTest::newRow("list body") << "[1,2]"
                                   << "application/json"
                                   << "?"
                                   << "[1,2]";
        QTest::newRow("empty body") << ""
                                    << "application/json"
                                    << "?"
                                    << "<none>";
        QTest::newRow("secrets in the key are masked") << R"({"access_token":"t"})"
                                                       << "application/json"
                                                       << "?"
                                                       << R"({"access_token":"***"})";
    }
    void mapsErrorAnswers() {
        QFETCH(QString, body);
        QFETCH(QString, contentType);
        QFETCH(QString, displayText);
        QFETCH(QString, key);
        const RequestException e = RequestExceptionMapper().instanceException(
            answer(400, body.toStdString(), contentType.toStdString()));
        QCOMPARE(QString::fromStdString(e.displayText()),
                 displayText == "?" ? text(AppTranslates::errorUnknown) : displayText);
        QCOMPARE(e.key() ? QString::fromStdString(*e.key()) : QString("<none>"), key);
        QCOMPARE(e.response().statusCode, 400);
    }

    void defaultDecisionTable_data() {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("holdsToken");
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<QString>("detailStart");
        QTest::addColumn<int>("cleared");
        QTest::addColumn<int>("failureReports");
        QTest::addColumn<int>("errorReports");
        const QString auth = text(AppTranslates::authErrorTitle);
        const QString unknown = text(AppTranslates::errorUnknown);
        const QString connection = text(AppTranslates::errorConnection);
        QTest::newRow("response") << int(Outcome::Response) << true << QStringList{} << "" << 0 << 0
                                  << 0;
        QTest::newRow("401 with a token")
            << int(Outcome::Status401) << true << QStringList{auth, "expired"}
            << "RequestException displayText[expired]" << 1 << 1 << 0;
        QTest::newRow("401 without a token")
            << int(Outcome::Status401) << false << QStringList{"expired"}
            << "RequestException displayText[expired]" << 0 << 1 << 0;
        QTest::newRow("other error status")
            << int(Outcome::Status500) << true << QStringList{"Сервер устал"}
            << "RequestException displayText[Сервер устал]" << 0 << 1 << 0;
        QTest::newRow("no answer")
            << int(Outcome::NoAnswer) << true << QStringList{connection}
            << "HttpError [connection error]: Connection refused" << 0 << 0 << 1;
        // An answer that came but cannot be read is no connection problem.
        QTest::newRow("undecodable body")
            << int(Outcome::Undecodable) << true << QStringList{unknown} << "\"port\" is not text"
            << 0 << 0 << 1;
    }
    void defaultDecisionTable() {
        QFETCH(int, outcome);
        QFETCH(bool, holdsToken);
        QFETCH(QStringList, alerts);
        QFETCH(QString, detailStart);
        QFETCH(int, cleared);
        QFETCH(int, failureReports);
        QFETCH(int, errorReports);
        m_session->token = holdsToken;
        auto r = request(Outcome(outcome));
        r->withProgressDialog();
        resttest::run(r->send());

        QStringList shown;
        for (const auto& a : m_alerts->alerts) {
            shown << QString::fromStdString(a.title);
            QVERIFY(a.isError);
        }
        QCOMPARE(shown, alerts);
        if (!m_alerts->alerts.empty())
            QCOMPARE(QString::fromStdString(m_alerts->alerts.back().debugMessage),
                     QString::fromStdString(r->lastErrorDetail()));
        QVERIFY(QString::fromStdString(r->lastErrorDetail()).startsWith(detailStart));
        QCOMPARE(m_session->cleared, cleared);
        QCOMPARE(int(m_reporter->failures.size()), failureReports);
        QCOMPARE(int(m_reporter->errors.size()), errorReports);
        QVERIFY(m_toaster->errors.empty());
        QVERIFY(!r->isProgressShown());
    }

    void withoutDefaultErrorsOnlyTheSignOutIsShown() {
        auto r401 = request(Outcome::Status401, RequestFlags{.isAutoCatchTokenError = true,
                                                             .isShowDefaultErrors = false});
        bool finishedWithError = false;
        r401->onFinishWithError([&](const ResponseDetails<int>&) { finishedWithError = true; });
        const auto d = resttest::run(r401->send());
        QVERIFY(d.apiError);
        QVERIFY(finishedWithError);
        QVERIFY(m_alerts->alerts.empty());
        QCOMPARE(m_toaster->errors,
                 std::vector<std::string>{text(AppTranslates::authErrorTitle).toStdString()});
        QCOMPARE(m_session->cleared, 1);

        m_toaster->errors.clear();
        for (Outcome o : {Outcome::Status500, Outcome::NoAnswer, Outcome::Undecodable}) {
            auto r = request(o, RequestFlags{.isShowDefaultErrors = false});
            resttest::run(r->send());
        }
        QVERIFY(m_alerts->alerts.empty());
        QVERIFY(m_toaster->errors.empty());
    }

    void tokenErrorsLeftToTheCaller() {
        auto r = request(Outcome::Status401, RequestFlags{.isAutoCatchTokenError = false});
        resttest::run(r->send());
        QCOMPARE(m_session->cleared, 0);
        QCOMPARE(m_alerts->titles(), std::vector<std::string>{"expired"});
    }

    void ownExecutorKeepsTheDefaultSilent() {
        auto r = std::make_unique<Request<int>>(later([]() -> int {
            throw HttpError::badResponse(answer(404, R"({"detail":"Нет такого кода"})"));
        }));
        int handled = 0;
        r->onErrorApi([&](const RequestException&) { ++handled; }, 404);
        resttest::run(r->send());
        QCOMPARE(handled, 1);
        QVERIFY(m_alerts->alerts.empty());
    }

    void alertNeedsAContextAndNeverThrows() {
        m_alerts->context = false;
        auto r = request(Outcome::Status500);
        QVERIFY(resttest::run(r->send()).apiError);
        QVERIFY(m_alerts->alerts.empty());
        QVERIFY(r->isErrorDisplayed());

        m_alerts->context = true;
        m_alerts->failing = true;
        auto again = request(Outcome::NoAnswer);
        QVERIFY(resttest::run(again->send()).networkError);
    }

    void worksWithoutRegisteredServices() {
        ServiceRegistry::instance().reset();
        auto r = request(Outcome::Status401);
        const auto d = resttest::run(r->send());
        QVERIFY(d.apiError);
        QCOMPARE(d.apiError->response().statusCode, 401);
    }

    void cancelledRequestShowsNothing() {
        auto r = std::make_unique<Request<int>>([]() -> QCoro::Task<int> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(60));
            throw HttpError::badResponse(answer(401, R"({"detail":"expired"})"));
        }());
        r->withProgressDialog();
        QTimer::singleShot(5, [this] { m_progress->userCancels(); });
        const auto d = resttest::run(r->send());
        QCOMPARE(d.unhandledError->text(), std::string("Was Skip"));
        QVERIFY(m_alerts->alerts.empty());
        QCOMPARE(m_progress->hidden.size(), std::size_t(1));
        QCOMPARE(m_session->cleared, 1);  // the rejected session ends all the same
    }
};

QTEST_GUILESS_MAIN(RequestTest)
#include "requesttest.moc"
