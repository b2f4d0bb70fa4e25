// The link services and REST clients against a fake backend on 127.0.0.1: what goes over the
// wire, what is stored, what the user sees, and how failures and cancels end the operations.

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "app/api/clients/PayloadsRestClient.h"
#include "app/api/clients/TerminalsRestClient.h"
#include "app/api/pipeline/RequestSupport.h"
#include "app/config/Config.h"
#include "app/models/backend/AuthData.h"
#include "app/models/backend/ConnectResponse.h"
#include "app/models/backend/RootPayload.h"
#include "app/services/link/AppContextReceiver.h"
#include "app/services/link/ServiceAuth.h"
#include "app/services/link/ServiceDevice.h"
#include "app/services/link/ServicePayloads.h"
#include "app/services/link/ServiceTerminals.h"
#include "support/secrets/SecretProtector.h"
#include "support/storage/ToolsStorage.h"
#include "testsupport/FakeBackend.h"
#include "testsupport/LinkTestSupport.h"
#include "testsupport/RunTask.h"
#include "testsupport/SourcePaths.h"

using namespace vitrel::app::models;
using namespace vitrel::app::services;
using linktest::LinkEnvironment;
using vitrel::support::format::Json;
using vitrel::support::registry::ServiceRegistry;
using vitrel::testsupport::Answer;
using vitrel::testsupport::failureText;
using vitrel::testsupport::FakeBackend;
using vitrel::testsupport::run;
using vitrel::testsupport::SeenRequest;
using vitrel::testsupport::spin;

namespace {

constexpr const char* kTokenPath = "/realms/master/protocol/openid-connect/token";

std::string fixtureText(const std::string& name) {
    return Json::parse(vitrel::testsupport::fixtureText(std::string("link/") + name + ".json"))
        .dump();
}
Json fixture(const std::string& name) {
    return Json::parse(fixtureText(name));
}

std::string taskReply(int status, std::optional<Json> result) {
    Json j = fixture("task_response");
    j["status"] = status;
    if (result) {
        j["result"] = *result;
    } else {
        j.erase("result");
    }
    return j.dump();
}

struct RecordingContext : AppContextReceiver {
    std::vector<Json> received;
    void setContextJson(const Json& context) override { received.push_back(context); }
};

AuthData storedToken() {
    return AuthData::fromJson(fixture("auth_data"));
}

// A token request answered with a second token; everything else by `rest`.
FakeBackend::Handler withTokenEndpoint(FakeBackend::Handler rest) {
    return [rest = std::move(rest)](const SeenRequest& r) {
        if (r.path == kTokenPath) {
            Json token = fixture("auth_data");
            token["access_token"] = "test-access-token-2";
            return Answer::json(token.dump());
        }
        return rest(r);
    };
}

}  // namespace

class LinkBackendTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    std::unique_ptr<LinkEnvironment> env;

    void pair() {
        env->get<ServiceAuth>()->setAuthData(storedToken());
        env->get<ServicePayloads>()->setData(RootPayload::fromJson(fixture("root_payload")));
    }

    void expectNoSecretsLeaked() {
        for (const std::string& secret :
             {std::string(LinkEnvironment::kPassword), std::string("test-access-token-1"),
              std::string("test-access-token-2"), std::string("test-refresh-token-1"),
              std::string("broker-secret-1"),
              // the settings PIN of the connect reply fixture, in any logged JSON
              std::string("\"4321\"")}) {
            QVERIFY2(env->logs->all().find(secret) == std::string::npos, secret.c_str());
            QVERIFY2(env->reporter->all.find(secret) == std::string::npos, secret.c_str());
        }
    }

private Q_SLOTS:
    void init() {
        backend = std::make_unique<FakeBackend>();
        env = std::make_unique<LinkEnvironment>(backend->baseUrl());
        env->get<ServiceAuth>()->init();
        env->get<ServiceDevice>()->init();
        env->get<ServicePayloads>()->init();
        env->get<ServiceTerminals>()->init();
    }
    void cleanup() {
        env.reset();
        backend.reset();
    }

    // The code typed by staff is one path segment whatever it holds; codes that no encoding
    // keeps from naming another endpoint are refused before anything is sent.
    void pairingCodeStaysOnePathSegment_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("path");  // empty: refused, nothing sent
        QTest::newRow("slash") << "a/b" << QByteArray("/api/v1/payload/a%2Fb");
        QTest::newRow("query") << "?x" << QByteArray("/api/v1/payload/%3Fx");
        QTest::newRow("fragment") << "#" << QByteArray("/api/v1/payload/%23");
        QTest::newRow("percent") << "%2F" << QByteArray("/api/v1/payload/%252F");
        QTest::newRow("blank") << "12 34" << QByteArray("/api/v1/payload/12%2034");
        QTest::newRow("dots inside") << "..x" << QByteArray("/api/v1/payload/..x");
        QTest::newRow("cyrillic") << "Код" << QByteArray("/api/v1/payload/%D0%9A%D0%BE%D0%B4");
        QTest::newRow("parent") << ".." << QByteArray();
        QTest::newRow("self") << "." << QByteArray();
        QTest::newRow("empty") << "" << QByteArray();
    }
    void pairingCodeStaysOnePathSegment() {
        QFETCH(QString, code);
        QFETCH(QByteArray, path);
        env->get<ServiceAuth>()->setAuthData(storedToken());
        backend->handler = [](const SeenRequest&) {
            return Answer::json(fixtureText("root_payload"));
        };
        auto client = env->get<vitrel::app::api::PayloadsRestClient>();
        const std::string failure = failureText(client->getPayload(code.toStdString()));
        if (path.isEmpty()) {
            QVERIFY(!failure.empty());
            QVERIFY(backend->requests.empty());
            return;
        }
        QCOMPARE(failure, std::string());
        QCOMPARE(backend->requests.size(), std::size_t(1));
        QCOMPARE(backend->requests[0].method, QByteArray("GET"));
        QCOMPARE(backend->requests[0].path, path);
        QCOMPARE(backend->requests[0].header("Authorization"),
                 QByteArray("Bearer test-access-token-1"));
    }

    void tokenRequestSendsTheServiceAccountForm() {
        backend->handler = [](const SeenRequest&) {
            return Answer::json(fixtureText("auth_data"));
        };
        auto auth = env->get<ServiceAuth>();
        const AuthData data = run(auth->getNewToken(false));
        QCOMPARE(data.accessToken(), std::string("test-access-token-1"));

        QCOMPARE(backend->requests.size(), std::size_t(1));
        const auto& r = backend->requests[0];
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QByteArray(kTokenPath));
        QVERIFY(r.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
        QVERIFY(!r.hasHeader("Authorization"));
        QCOMPARE(r.body, QByteArray("grant_type=password&client_id=services-cli&username=vitrel-app"
                                    "&password=") +
                             QByteArray(LinkEnvironment::kPassword).toPercentEncoding());

        QCOMPARE(auth->accessToken(), std::optional<std::string>("test-access-token-1"));
        const auto stored = env->storage->getString(ServiceAuth::kKeyAuthData);
        QVERIFY(vitrel::support::secrets::SecretProtector::isProtected(stored));
        QVERIFY(env->progress->shown.empty());
        expectNoSecretsLeaked();
    }

    // A failed token request is handed to the caller unchanged, shows nothing, and leaves the
    // stored token in place.
    void failedTokenRequestKeepsTheStoredToken_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("error status") << 500 << QByteArray(R"({"error":"realm down"})")
                                      << "RequestException displayText[realm down]";
        QTest::newRow("dropped connection") << 0 << QByteArray() << "HttpError";
        QTest::newRow("list instead of object") << 200 << QByteArray("[]") << "AuthData";
        QTest::newRow("missing token")
            << 200 << QByteArray(R"({"expires_in":1})") << "access_token";
    }
    void failedTokenRequestKeepsTheStoredToken() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        auto auth = env->get<ServiceAuth>();
        auth->setAuthData(storedToken());
        const auto storedBefore = env->storage->getString(ServiceAuth::kKeyAuthData);
        backend->handler = [&](const SeenRequest&) {
            return status == 0 ? Answer::dropped() : Answer{status, body};
        };
        const std::string failure = failureText(auth->getNewToken(true));
        QVERIFY2(failure.find(error.toStdString()) != std::string::npos, failure.c_str());
        QCOMPARE(auth->accessToken(), std::optional<std::string>("test-access-token-1"));
        QCOMPARE(env->storage->getString(ServiceAuth::kKeyAuthData), storedBefore);
        QVERIFY(env->alerts->titles().empty());
        QVERIFY(env->toaster->errors.empty());
        // The overlay was shown and closed again.
        QCOMPARE(env->progress->shown.size(), std::size_t(1));
        QCOMPARE(env->progress->hidden.size(), std::size_t(1));
        expectNoSecretsLeaked();
    }

    // Cancelling the overlay ends the operation at once with a cancellation error, although the
    // backend has not answered; nothing is stored and nothing is shown.
    void cancelledOverlayEndsTheOperationAtOnce_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("getNewToken") << "getNewToken";
        QTest::newRow("sendConnect") << "sendConnect";
        QTest::newRow("sendSubscribe") << "sendSubscribe";
    }
    void cancelledOverlayEndsTheOperationAtOnce() {
        QFETCH(QString, operation);
        pair();
        auto auth = env->get<ServiceAuth>();
        auth->clear();
        auth->setAuthData(storedToken());
        // The user cancels once the backend has the request; its answer comes much later.
        QElapsedTimer sinceCancel;
        backend->handler = [this, &sinceCancel](const SeenRequest& r) {
            Answer a = Answer::json(r.path == kTokenPath          ? fixtureText("auth_data")
                                    : r.path.endsWith("/connect") ? fixtureText("connect_response")
                                                                  : taskReply(3, std::nullopt));
            a.delayMs = 3000;
            QTimer::singleShot(0, [this, &sinceCancel] {
                sinceCancel.start();
                env->progress->userCancels();
            });
            return a;
        };
        auto terminals = env->get<ServiceTerminals>();
        std::string failure;
        if (operation == "getNewToken") failure = failureText(auth->getNewToken(true));
        if (operation == "sendConnect") failure = failureText(terminals->sendConnect());
        if (operation == "sendSubscribe")
            failure = failureText(terminals->sendSubscribe({.withProgressDialog = true}));
        QVERIFY(sinceCancel.isValid());
        QVERIFY(sinceCancel.elapsed() < 1000);
        QVERIFY2(failure.rfind("Cancelled: ", 0) == 0, failure.c_str());
        QCOMPARE(backend->requests.size(), std::size_t(1));
        QVERIFY(!terminals->data());
        QVERIFY(!terminals->subscribedAt());
        QVERIFY(env->alerts->titles().empty());

        // The dropped outcome arrives later and changes nothing.
        spin(3300);
        QVERIFY(!terminals->data());
        QVERIFY(!terminals->subscribedAt());
        QCOMPARE(auth->accessToken(), std::optional<std::string>("test-access-token-1"));
        QVERIFY(env->alerts->titles().empty());
    }

    // A cancel tap that reaches the overlay while it fades out after the call ended (the tap
    // arrives on a later event) keeps the outcome: the reply is stored, the subscription renewed.
    void cancelTapAfterTheCallEndedKeepsTheOutcome() {
        pair();
        backend->handler = [](const SeenRequest& r) {
            if (r.path.endsWith("/connect")) return Answer::json(fixtureText("connect_response"));
            return Answer::json(taskReply(3, std::nullopt));
        };
        env->progress->onHide = [progress =
                                     env->progress.get()](vitrel::support::rest::ProgressKey) {
            QTimer::singleShot(0, [progress] { progress->userCancels(); });
        };
        auto terminals = env->get<ServiceTerminals>();
        QCOMPARE(failureText(terminals->sendConnect()), std::string());
        QVERIFY(terminals->data());
        QCOMPARE(failureText(terminals->sendSubscribe({.withProgressDialog = true})),
                 std::string());
        QVERIFY(terminals->subscribedAt());
        QVERIFY(terminals->isSubscriptionTimerActive());
        env->progress->onHide = nullptr;
    }

    void connectSendsTheDeviceAttributes_data() {
        QTest::addColumn<QString>("deviceName");
        QTest::addColumn<QString>("attributes");
        QTest::newRow("no name") << ""
                                 << R"([{"key":"Device.os","value":"windows"}])";
        QTest::newRow("named") << "Касса 1"
                               << R"([{"key":"Device.os","value":"windows"},)"
                                  R"({"key":"Device.name","value":"Касса 1"}])";
    }
    void connectSendsTheDeviceAttributes() {
        QFETCH(QString, deviceName);
        QFETCH(QString, attributes);
        if (!deviceName.isEmpty()) {
            env->storage->putString(ServiceDevice::kKeyDeviceName, deviceName.toStdString());
            env->get<ServiceDevice>()->init();
        }
        env->get<ServiceAuth>()->setAuthData(storedToken());
        backend->handler = [](const SeenRequest&) {
            return Answer::json(fixtureText("connect_response"));
        };
        auto terminals = env->get<ServiceTerminals>();
        const ConnectResponse reply = run(terminals->sendConnect());
        QCOMPARE(reply.id(), std::string("display-registration-1"));

        const auto& r = backend->requests.at(0);
        QCOMPARE(r.method, QByteArray("PUT"));
        QCOMPARE(r.path, QByteArray::fromStdString("/api/v1/terminals/" + terminals->terminalId() +
                                                   "/components/vitrel-app/connect"));
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer test-access-token-1"));
        Json expected = Json::object();
        expected["attributes"] = Json::parse(attributes.toStdString());
        QCOMPARE(Json::parse(r.body.toStdString()).dump(), expected.dump());

        QCOMPARE(terminals->data()->toJson().dump(), fixture("connect_response").dump());
        QVERIFY(vitrel::support::secrets::SecretProtector::isProtected(
            env->storage->getString(ServiceTerminals::kKeyStorage)));
        QCOMPARE(env->progress->shown.size(), std::size_t(1));
        QVERIFY(env->progress->shown[0].isCancelable);
        QCOMPARE(env->progress->hidden.size(), std::size_t(1));
        expectNoSecretsLeaked();
    }

    // Error answers, bodies of the wrong shape and unreachable services reach the caller as
    // exceptions; with default errors on, the pipeline also shows its alert.
    void connectFailuresReachTheCaller_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("showErrors");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("alert");  // "unknown": the errorUnknown text
        QTest::newRow("error status") << 503 << QByteArray(R"({"detail":"maintenance"})") << true
                                      << "RequestException displayText[maintenance]"
                                      << "maintenance";
        QTest::newRow("port as number") << 200 << QByteArray::fromStdString([] {
            Json j = fixture("connect_response");
            j["rabbit_mq_config"]["port"] = 5672;
            return j.dump();
        }()) << true << "RabbitMQConfig \"port\""
                                        << "unknown";
        QTest::newRow("tasks missing") << 200 << QByteArray::fromStdString([] {
            Json j = fixture("connect_response");
            j.erase("tasks");
            return j.dump();
        }()) << true << "ConnectResponse \"tasks\""
                                       << "unknown";
        QTest::newRow("dropped, silent") << 0 << QByteArray() << false << "HttpError"
                                         << "";
    }
    void connectFailuresReachTheCaller() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, showErrors);
        QFETCH(QString, error);
        QFETCH(QString, alert);
        env->get<ServiceAuth>()->setAuthData(storedToken());
        backend->handler = [&](const SeenRequest&) {
            return status == 0 ? Answer::dropped() : Answer{status, body};
        };
        auto terminals = env->get<ServiceTerminals>();
        const std::string failure =
            failureText(terminals->sendConnect({.showDefaultErrors = showErrors}));
        QVERIFY2(failure.find(error.toStdString()) != std::string::npos, failure.c_str());
        QVERIFY(!terminals->data());
        QVERIFY(!env->storage->getStringNullable(ServiceTerminals::kKeyStorage));
        std::vector<std::string> expected;
        if (alert == "unknown")
            expected.push_back(vitrel::app::api::RequestSupport::generalErrorText());
        else if (!alert.isEmpty())
            expected.push_back(alert.toStdString());
        QCOMPARE(env->alerts->titles(), expected);
        expectNoSecretsLeaked();
    }

    void subscribeWithoutPairingSendsNothing() {
        QVERIFY(!run(env->get<ServiceTerminals>()->sendSubscribe()));
        QVERIFY(backend->requests.empty());
    }

    void subscribeSendsTheTaskAndPublishesTheContext() {
        pair();
        auto receiver = std::make_shared<RecordingContext>();
        ServiceRegistry::instance().registerSingleton<AppContextReceiver>(receiver);
        const Json context = {{"screen", "order"}, {"order", {{"id", "o-1"}}}};
        backend->handler = [&](const SeenRequest&) { return Answer::json(taskReply(3, context)); };
        auto terminals = env->get<ServiceTerminals>();
        const auto reply = run(terminals->sendSubscribe());
        QVERIFY(reply && reply->isSuccess());

        const auto& r = backend->requests.at(0);
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path,
                 QByteArray("/api/v1/terminals/pos-terminal-7/components/vitrel-plugin/tasks"));
        QCOMPARE(r.query, QByteArray("sync=true"));
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer test-access-token-1"));
        const Json task = {{"method", "vitrel_subscribe"},
                           {"relative_expiration", 60},
                           {"payload",
                            {{"terminal_id", terminals->terminalId()},
                             {"device_name", ""},
                             {"component_key", "vitrel-app"}}}};
        QCOMPARE(Json::parse(r.body.toStdString()).dump(), task.dump());

        QCOMPARE(receiver->received.size(), std::size_t(1));
        QCOMPARE(receiver->received[0].dump(), context.dump());
        QVERIFY(terminals->subscribedAt());
        QVERIFY(terminals->isSubscriptionTimerActive());
        QVERIFY(env->progress->shown.empty());
    }

    // Status 3 renews the subscription (a result that is no context is logged and dropped);
    // any other status is a FailedSubscribeError and leaves time and timer as they were.
    void subscribeOutcomes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("result");  // JSON; empty: no "result" key
        QTest::addColumn<QString>("error");   // empty: success
        QTest::addColumn<int>("contexts");
        QTest::newRow("3 without result") << 3 << ""
                                          << "" << 0;
        QTest::newRow("3 with text result") << 3 << "\"ok\""
                                            << "" << 0;
        QTest::newRow("2 with text") << 2 << "\"terminal busy\""
                                     << "FailedSubscribeError: terminal busy" << 0;
        QTest::newRow("4 with message") << 4 << R"({"message":"no plug-in"})"
                                        << "FailedSubscribeError: no plug-in" << 0;
        QTest::newRow("4 with numeric message") << 4 << R"({"message":17})"
                                                << "FailedSubscribeError: 17" << 0;
        QTest::newRow("5 without result") << 5 << ""
                                          << "FailedSubscribeError" << 0;
        QTest::newRow("2 object without message") << 2 << R"({"code":1})"
                                                  << "FailedSubscribeError" << 0;
    }
    void subscribeOutcomes() {
        QFETCH(int, status);
        QFETCH(QString, result);
        QFETCH(QString, error);
        QFETCH(int, contexts);
        pair();
        auto receiver = std::make_shared<RecordingContext>();
        ServiceRegistry::instance().registerSingleton<AppContextReceiver>(receiver);
        backend->handler = [&](const SeenRequest&) {
            return Answer::json(taskReply(
                status, result.isEmpty() ? std::nullopt
                                         : std::optional(Json::parse(result.toStdString()))));
        };
        auto terminals = env->get<ServiceTerminals>();
        const std::string failure = failureText(terminals->sendSubscribe());
        QCOMPARE(failure, error.toStdString());
        QCOMPARE(int(receiver->received.size()), contexts);
        QCOMPARE(terminals->subscribedAt().has_value(), error.isEmpty());
        QCOMPARE(terminals->isSubscriptionTimerActive(), error.isEmpty());
    }

    // The timer's check renews only once the subscription is older than 0.75 of the session
    // timeout (10 min here: 8 min); a failed renewal leaves the timer stopped.
    void subscriptionIsRenewedWhenDue() {
        pair();
        auto now = ServiceTerminals::Clock::now();
        auto& registry = ServiceRegistry::instance();
        auto terminals = std::make_shared<ServiceTerminals>(
            ServiceTerminals::Collaborators{
                .config = registry.get<vitrel::app::config::Config>(),
                .storage = registry.get<vitrel::support::storage::ToolsStorage>(),
                .payloads = registry.get<ServicePayloads>(),
                .device = registry.get<ServiceDevice>(),
                .client = registry.get<vitrel::app::api::TerminalsRestClient>()},
            [&now] { return now; }, std::chrono::milliseconds(30));
        ServiceRegistry::instance().registerSingleton<ServiceTerminals>(terminals);
        terminals->init();
        terminals->setData(ConnectResponse::fromJson(fixture("connect_response")));
        int status = 200;
        backend->handler = [&](const SeenRequest&) {
            return Answer::json(taskReply(3, std::nullopt), status);
        };
        QVERIFY(run(terminals->sendSubscribe()));
        QCOMPARE(backend->requests.size(), std::size_t(1));

        now += std::chrono::minutes(7);
        spin(150);
        QCOMPARE(backend->requests.size(), std::size_t(1));
        QVERIFY(terminals->isSubscriptionTimerActive());

        now += std::chrono::minutes(1);  // exactly 8 min: not yet older than the renewal age
        spin(150);
        QCOMPARE(backend->requests.size(), std::size_t(1));
        now += std::chrono::seconds(1);
        QTRY_COMPARE(backend->requests.size(), std::size_t(2));
        QTRY_VERIFY(terminals->isSubscriptionTimerActive());

        status = 500;
        now += std::chrono::minutes(9);
        QTRY_COMPARE(backend->requests.size(), std::size_t(3));
        spin(150);
        QCOMPARE(backend->requests.size(), std::size_t(3));
        QVERIFY(!terminals->isSubscriptionTimerActive());
        terminals->onDispose();
    }

    // Two payload requests rejected at once cause one token request; both are repeated with the
    // new token and succeed.
    void simultaneousExpiriesRenewTheTokenOnce() {
        env->get<ServiceAuth>()->setAuthData(storedToken());
        backend->handler = withTokenEndpoint([](const SeenRequest& r) {
            if (r.header("Authorization") != "Bearer test-access-token-2")
                return Answer::json(R"({"error":"expired"})", 401);
            return Answer::json(fixtureText("root_payload"));
        });
        auto client = env->get<vitrel::app::api::PayloadsRestClient>();
        auto both =
            [](std::shared_ptr<vitrel::app::api::PayloadsRestClient> c) -> QCoro::Task<int> {
            auto first = c->getPayload("code-1");
            auto second = c->getPayload("code-2");
            co_await std::move(first);
            co_await std::move(second);
            co_return 2;
        };
        QCOMPARE(run(both(client)), 2);
        QCOMPARE(backend->to(kTokenPath).size(), std::size_t(1));
        QCOMPARE(backend->to("/api/v1/payload/code-1").size(), std::size_t(2));
        QCOMPARE(backend->to("/api/v1/payload/code-2").size(), std::size_t(2));
        QCOMPARE(env->get<ServiceAuth>()->accessToken(),
                 std::optional<std::string>("test-access-token-2"));
        expectNoSecretsLeaked();
    }

    // When the renewal fails, the request's own 401 reaches the pipeline, which signs the display
    // out: exactly the token and the pairing payload are removed, and staff see authErrorTitle.
    void failedRenewalSignsTheDisplayOut() {
        pair();
        auto terminals = env->get<ServiceTerminals>();
        terminals->setData(ConnectResponse::fromJson(fixture("connect_response")));
        backend->handler = [](const SeenRequest& r) {
            if (r.path == kTokenPath) return Answer::json(R"({"error":"invalid_grant"})", 400);
            return Answer::json(R"({"error":"expired"})", 401);
        };
        const std::string failure = failureText(terminals->sendSubscribe());
        QVERIFY2(failure.find("RequestException displayText[expired]") == 0, failure.c_str());
        QCOMPARE(backend->to(kTokenPath).size(), std::size_t(1));
        QVERIFY(!env->get<ServiceAuth>()->authData());
        QVERIFY(!env->get<ServicePayloads>()->data());
        QVERIFY(!env->storage->getStringNullable(ServiceAuth::kKeyAuthData));
        QVERIFY(!env->storage->getStringNullable(ServicePayloads::kKeyPayload));
        QVERIFY(env->storage->getStringNullable(ServiceTerminals::kKeyStorage));
        QVERIFY(env->storage->getStringNullable(ServiceTerminals::kKeyTerminalId));
        QCOMPARE(env->alerts->titles(),
                 (std::vector<std::string>{vitrel::app::api::RequestSupport::authErrorText(),
                                           "expired"}));
        expectNoSecretsLeaked();
    }
};

QTEST_GUILESS_MAIN(LinkBackendTest)
#include "linkbackendtest.moc"
