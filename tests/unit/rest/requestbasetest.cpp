// The generic request pipeline: classification of outcomes, executor matching, the order of
// callbacks, the progress overlay and cancellation.

#include <QtTest>

#include <QCoro/QCoroTimer>

#include "support/format/Json.h"
#include "support/registry/ServiceRegistry.h"
#include "support/rest/RequestBase.h"
#include "testsupport/RestFakes.h"

using namespace vitrel::support::rest;
using vitrel::support::registry::ServiceRegistry;

namespace {

/// Maps every error answer to its body text, or throws on "unmappable".
struct TextMapper : RequestExceptionMapperBase {
    RequestException instanceException(const HttpResponse& response) const override {
        if (response.bodyText() == "unmappable") throw std::runtime_error("cannot map");
        return RequestException(response, response.bodyText(), "key");
    }
};

HttpResponse answer(int status, const std::string& body) {
    HttpResponse r;
    r.statusCode = status;
    r.body = QByteArray::fromStdString(body);
    r.request.baseUrl = "https://h.test";
    r.decodeBody();
    return r;
}

/// A call that ends after `ms` with `produce()`, which may throw.
QCoro::Task<int> later(std::function<int()> produce, int ms = 5) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
    co_return produce();
}

using Request = RequestBase<int>;

std::unique_ptr<Request> makeRequest(std::function<int()> produce, int ms = 5) {
    return std::make_unique<Request>(later(std::move(produce), ms), std::make_shared<TextMapper>());
}

enum class Kind { Response, Network, Api, Unhandled };

Kind kindOf(const ResponseDetails<int>& d) {
    int set = int(d.response.has_value()) + int(d.networkError.has_value()) +
              int(d.apiError.has_value()) + int(d.unhandledError.has_value());
    if (set != 1) throw std::logic_error("exactly one outcome field must be set");
    if (d.response) return Kind::Response;
    if (d.networkError) return Kind::Network;
    if (d.apiError) return Kind::Api;
    return Kind::Unhandled;
}

}  // namespace

Q_DECLARE_METATYPE(std::function<int()>)

class RequestBaseTest : public QObject {
    Q_OBJECT

    std::shared_ptr<resttest::RecordingProgressHost> m_progress;
    std::shared_ptr<resttest::RecordingToaster> m_toaster;
    std::unique_ptr<resttest::LogCapture> m_log;

private Q_SLOTS:
    void init() {
        m_progress = std::make_shared<resttest::RecordingProgressHost>();
        m_toaster = std::make_shared<resttest::RecordingToaster>();
        ServiceRegistry::instance().registerSingleton<ProgressHost>(m_progress);
        ServiceRegistry::instance().registerSingleton<Toaster>(m_toaster);
        m_log = std::make_unique<resttest::LogCapture>();
    }
    void cleanup() {
        m_log.reset();
        ServiceRegistry::instance().reset();
    }

    void classifiesOutcomes_data() {
        QTest::addColumn<std::function<int()>>("produce");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        RequestOptions request;
        request.baseUrl = "https://h.test";
        QTest::newRow("response") << std::function<int()>([] { return 7; }) << int(Kind::Response)
                                  << "";
        QTest::newRow("error status") << std::function<int()>([]() -> int {
            throw HttpError::badResponse(answer(500, "boom"));
        }) << int(Kind::Api) << "RequestException displayText[boom] key[key]";
        QTest::newRow("no answer") << std::function<int()>([request]() -> int {
            throw HttpError(HttpErrorType::ConnectionTimeout, request, "late");
        }) << int(Kind::Network) << "HttpError [connection timeout]: late";
        QTest::newRow("undecodable body") << std::function<int()>([]() -> int {
            throw vitrel::support::format::JsonFormatError("\"port\" is not text");
        }) << int(Kind::Unhandled) << "\"port\" is not text";
        QTest::newRow("record reader's JSON error")
            << std::function<int()>(
                   []() -> int { return vitrel::support::format::Json("text").get<int>(); })
            << int(Kind::Unhandled)
            << "[json.exception.type_error.302] type must be number, but is string";
        QTest::newRow("other failure without an answer")
            << std::function<int()>([]() -> int { throw std::runtime_error("socket gone"); })
            << int(Kind::Network) << "socket gone";
        QTest::newRow("request exception") << std::function<int()>([]() -> int {
            throw RequestException(answer(409, "x"), "conflict");
        }) << int(Kind::Api) << "RequestException displayText[conflict] key[null]";
        QTest::newRow("outcome thrown as is") << std::function<int()>([]() -> int {
            throw ResponseDetails<int>::unhandled(ErrorValue::fromText("given"));
        }) << int(Kind::Unhandled) << "given";
        QTest::newRow("mapper fails") << std::function<int()>([]() -> int {
            throw HttpError::badResponse(answer(500, "unmappable"));
        }) << int(Kind::Unhandled) << "cannot map";
    }
    void classifiesOutcomes() {
        QFETCH(std::function<int()>, produce);
        QFETCH(int, kind);
        QFETCH(QString, text);
        auto request = makeRequest(produce);
        const auto d = resttest::run(request->send());
        QCOMPARE(int(kindOf(d)), kind);
        QCOMPARE(d.isError, kind != int(Kind::Response));
        if (d.networkError) QCOMPARE(QString::fromStdString(d.networkError->text()), text);
        if (d.apiError) QCOMPARE(QString::fromStdString(d.apiError->toString()), text);
        if (d.unhandledError) QCOMPARE(QString::fromStdString(d.unhandledError->text()), text);
    }

    void internalErrorIsLogged() {
        auto request =
            makeRequest([]() -> int { throw HttpError::badResponse(answer(500, "unmappable")); });
        resttest::run(request->send());
        const auto lines = m_log->messages("RequestBase catchInternalError");
        QCOMPARE(lines.size(), std::size_t(1));
        QCOMPARE(
            QString::fromStdString(lines[0]),
            QString(
                "RequestBase catchInternalError \\n\\nException[runtime_error][\\ncannot map\\n]"));
    }

    void callbacksRunInOrder() {
        std::vector<std::string> calls;
        auto ok = makeRequest([] { return 1; });
        ok->onResponse([&](const int& v) { calls.push_back("response1:" + std::to_string(v)); })
            .onFinish([&](const ResponseDetails<int>&) { calls.push_back("finish"); })
            .onFinishWithError(
                [&](const ResponseDetails<int>&) { calls.push_back("finishWithError"); })
            .onResponse([&](const int&) { calls.push_back("response2"); });
        resttest::run(ok->send());
        QCOMPARE(calls, (std::vector<std::string>{"response1:1", "response2", "finish"}));

        calls.clear();
        auto failed =
            makeRequest([]() -> int { throw HttpError::badResponse(answer(400, "bad")); });
        failed->onFinish([&](const ResponseDetails<int>&) { calls.push_back("finish"); })
            .onFinishWithError([&](const ResponseDetails<int>& d) {
                calls.push_back("finishWithError:" + d.apiError->displayText());
            })
            .onErrorApiDefault([&](const RequestException&) { calls.push_back("apiDefault"); })
            .onResponse([&](const int&) { calls.push_back("response"); });
        resttest::run(failed->send());
        QCOMPARE(calls, (std::vector<std::string>{"apiDefault", "finishWithError:bad", "finish"}));
    }

    // Which API executors run for a status, given one non-default executor for 404, another
    // for any code and a default one.
    void matchesExecutors_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("withAnyCode");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("404 handled, default silent") << 404 << false << QStringList{"on404"};
        QTest::newRow("500 goes to the default") << 500 << false << QStringList{"default"};
        QTest::newRow("every matching one runs") << 404 << true << QStringList{"on404", "any"};
        QTest::newRow("any code keeps default silent") << 500 << true << QStringList{"any"};
    }
    void matchesExecutors() {
        QFETCH(int, status);
        QFETCH(bool, withAnyCode);
        QFETCH(QStringList, expected);
        QStringList ran;
        auto request =
            makeRequest([status]() -> int { throw HttpError::badResponse(answer(status, "x")); });
        request->onErrorApiDefault([&](const RequestException&) { ran << "default"; });
        request->onErrorApi([&](const RequestException&) { ran << "on404"; }, 404);
        if (withAnyCode)
            request->onErrorApi([&](const RequestException&) { ran << "any"; }, std::nullopt);
        resttest::run(request->send());
        QCOMPARE(ran, expected);
    }

    void unhandledListCatchesWhatOthersLeave() {
        QStringList ran;
        RequestOptions options;
        options.baseUrl = "https://h.test";
        auto network = makeRequest([options]() -> int {
            throw HttpError(HttpErrorType::ConnectionError, options, "refused");
        });
        network->onErrorUnhandledDefault(
            [&](const ErrorValue& e) { ran << QString::fromStdString(e.typeName()); });
        resttest::run(network->send());
        QCOMPARE(ran, QStringList{"HttpError"});

        ran.clear();
        auto api = makeRequest([]() -> int { throw HttpError::badResponse(answer(418, "tea")); });
        // A forCode executor on the unhandled list is checked against the API error's status.
        ErrorExecutor<ErrorValue> other;
        other.forCode = 500;
        other.handler = [&](const ErrorValue&) { ran << "for500"; };
        api->addUnhandledExecutor(other);
        api->onErrorUnhandledDefault([&](const ErrorValue& e) {
            ran << QString::fromStdString(e.as<RequestException>()->displayText());
        });
        resttest::run(api->send());
        QCOMPARE(ran, QStringList{"tea"});
    }

    void defaultDisplayIsAnErrorToast() {
        auto request = makeRequest([] { return 1; });
        QVERIFY(!request->isErrorDisplayed());
        request->displayError(std::nullopt);
        QVERIFY(request->isErrorDisplayed());
        QVERIFY(m_toaster->errors.empty());
        request->displayError(std::string("Нет связи"));
        QCOMPARE(m_toaster->errors, std::vector<std::string>{"Нет связи"});
    }

    void progressOverlayIsShownAndHidden() {
        auto request = makeRequest([] { return 3; });
        request->withProgressDialog();
        int shownDuringCall = 0;
        request->onResponse([&](const int&) { shownDuringCall = int(m_progress->shown.size()); });
        resttest::run(request->send());
        QCOMPARE(shownDuringCall, 1);
        QVERIFY(m_progress->shown[0].isCancelable);
        QCOMPARE(m_progress->hidden, std::vector<ProgressKey>{m_progress->shown[0].key});
        QVERIFY(!request->isProgressShown());

        auto quiet = makeRequest([] { return 3; });
        resttest::run(quiet->send());
        QCOMPARE(m_progress->shown.size(),
                 std::size_t(1));  // no overlay without withProgressDialog
    }

    void cancelDropsTheOutcome() {
        bool anyCallback = false;
        auto request = makeRequest(
            []() -> int { throw HttpError::badResponse(answer(500, "late error")); }, 80);
        request->withProgressDialog()
            .onResponse([&](const int&) { anyCallback = true; })
            .onFinish([&](const ResponseDetails<int>&) { anyCallback = true; })
            .onFinishWithError([&](const ResponseDetails<int>&) { anyCallback = true; })
            .onErrorApiDefault([&](const RequestException&) { anyCallback = true; })
            .onErrorUnhandledDefault([&](const ErrorValue&) { anyCallback = true; });
        QTimer::singleShot(10, [this] { m_progress->userCancels(); });
        const auto d = resttest::run(request->send());
        QVERIFY(d.isError);
        QVERIFY(d.unhandledError && d.unhandledError->isText());
        QCOMPARE(d.unhandledError->text(), std::string("Was Skip"));
        QVERIFY(!d.apiError);
        QVERIFY(!anyCallback);
        QVERIFY(request->isSkip());
        QCOMPARE(m_progress->hidden.size(), std::size_t(1));  // by the cancel, not again
        QVERIFY(m_toaster->errors.empty());
    }

    void lateCancelOfAGoneRequestIsHarmless() {
        std::function<void()> onCancel;
        {
            auto request = makeRequest([] { return 1; });
            request->withProgressDialog();
            resttest::run(request->send());
            onCancel = m_progress->shown.back().onCancel;
        }
        onCancel();  // the overlay may call back during its hide delay
        QVERIFY(true);
    }

    void callbackExceptionsPropagate() {
        auto request = makeRequest([] { return 1; });
        request->onResponse([](const int&) { throw std::runtime_error("caller bug"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, resttest::run(request->send()));
    }

    void sendsOnlyOnce() {
        auto request = makeRequest([] { return 1; });
        QVERIFY(!resttest::run(request->send()).isError);
        const auto again = resttest::run(request->send());
        QVERIFY(again.unhandledError.has_value());
    }
};

QTEST_GUILESS_MAIN(RequestBaseTest)
#include "requestbasetest.moc"
