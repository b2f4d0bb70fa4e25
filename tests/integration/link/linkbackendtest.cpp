// The link services and REST clients against a fake backend on 127.0.0.1: what goes over the
// wire, what is stored, what the user sees, and how failures and cancels end the operations.

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <map>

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

// The address that separates token requests from API calls: handlers compare r.path with it, and
// the tests pass it to backend->to() to count how often a token was asked for.
constexpr const char* kTokenPath = "/realms/master/protocol/openid-connect/token";

// Parsing and dumping again gives the text in the serializer's own form instead of the file's
// layout, the same form the tests produce when they compare two dumps.
std::string fixtureText(const std::string& name) {
    return Json::parse(vitrel::testsupport::fixtureText(std::string("link/") + name + ".json"))
        .dump();
}
// Parses anew on each call, so a test may change or erase fields of its copy without touching what
// another call gets.
Json fixture(const std::string& name) {
    return Json::parse(fixtureText(name));
}

// Builds the answer to a subscribe task from the task_response fixture, with the task status and
// result replaced. The status here is a field of the body and has nothing to do with the HTTP
// status: a reply with status 4 still travels as a successful HTTP answer unless the caller wraps
// it in another one.
std::string taskReply(int status, std::optional<Json> result) {
    Json j = fixture("task_response");
    j["status"] = status;
    if (result) {
        j["result"] = *result;
    } else {
        // The key has to go, not just be left alone: a result that came with the fixture would
        // otherwise be sent in a reply that is meant to have none.
        j.erase("result");
    }
    return j.dump();
}

// Takes the place of the real receiver in the service registry and keeps the contexts in order of
// arrival, so a test can check both how many were delivered and what they held.
struct RecordingContext : AppContextReceiver {
    std::vector<Json> received;
    void setContextJson(const Json& context) override { received.push_back(context); }
};

// The token a test starts with, "test-access-token-1". The token endpoint of withTokenEndpoint
// hands out "test-access-token-2", so the Authorization header of a request tells whether it was
// sent before or after a renewal.
AuthData storedToken() {
    return AuthData::fromJson(fixture("auth_data"));
}

// A token request answered with a second token; everything else by `rest`.
FakeBackend::Handler withTokenEndpoint(FakeBackend::Handler rest) {
    // The inner handler is moved into the returned one, which therefore owns it and can be kept by
    // the backend after this function has returned.
    return [rest = std::move(rest)](const SeenRequest& r) {
        if (r.path == kTokenPath) {
            Json token = fixture("auth_data");
            // Only the access token differs from the fixture, so a reply that renews the token is
            // otherwise as valid as the first one.
            token["access_token"] = "test-access-token-2";
            return Answer::json(token.dump());
        }
        return rest(r);
    };
}

}  // namespace

// A test sets backend->handler, runs an operation of a service to its end, and then looks at three
// places: the requests the backend saw, what storage holds, and what the progress, alert and toast
// fakes recorded. Helpers and fixtures keep the replies valid except for the one thing a test is
// about.
class LinkBackendTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackend> backend;
    // Built with the address of the backend, so it is made after it and destroyed before it.
    std::unique_ptr<LinkEnvironment> env;

    // Brings the display into the paired state, with a token and a root payload. Subscribing needs
    // this state; without it sendSubscribe() gives an empty reply and sends nothing. Tests of
    // connect and of the payload request store just the token.
    void pair() {
        env->get<ServiceAuth>()->setAuthData(storedToken());
        env->get<ServicePayloads>()->setData(RootPayload::fromJson(fixture("root_payload")));
    }

    /// A terminal link with its own clock and waits, registered in place of the shared one.
    std::shared_ptr<ServiceTerminals> newTerminals(ServiceTerminals::Now now,
                                                   std::chrono::milliseconds checkPeriod,
                                                   SubscribeRetryDelays retry) {
        // An empty Now and an empty SubscribeRetryDelays are accepted too; callers pass {} where
        // the clock or the waits do not matter to them.
        auto terminals = std::make_shared<ServiceTerminals>(env->terminalsCollaborators(),
                                                            std::move(now), checkPeriod, retry);
        // Registered before init(), so whoever asks the registry from here on gets this link and
        // not the one that init() of the test class started.
        ServiceRegistry::instance().registerSingleton<ServiceTerminals>(terminals);
        terminals->init();
        return terminals;
    }

    // Searches both the log and the error reports for the secrets of the fixtures. The PIN is
    // sought together with its quotes, so "4321" as a JSON string is found while the same digits
    // inside a longer number are not. A failed check ends this helper and marks the test as
    // failed, but the calling test function itself goes on.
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
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // requests, tokens or alerts of another. The backend comes first because the environment needs
    // its address.
    void init() {
        backend = std::make_unique<FakeBackend>();
        env = std::make_unique<LinkEnvironment>(backend->baseUrl());
        env->get<ServiceAuth>()->init();
        env->get<ServiceDevice>()->init();
        env->get<ServicePayloads>()->init();
        env->get<ServiceTerminals>()->init();
    }
    // Runs after a failed or skipped test as well. The environment goes first, so its services and
    // clients are gone before the server they talk to.
    void cleanup() {
        env.reset();
        backend.reset();
    }

    // The code typed by staff is one path segment whatever it holds; codes that no encoding
    // keeps from naming another endpoint are refused before anything is sent.
    void pairingCodeStaysOnePathSegment_data() {
        // The expected path is the raw one from the request line, still encoded. That is what
        // matters here: once decoded, a/b as one segment and a/b as two could no longer be told
        // apart.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("path");  // empty: refused, nothing sent
        QTest::newRow("slash") << "a/b" << QByteArray("/api/v1/payload/a%2Fb");
        QTest::newRow("query") << "?x" << QByteArray("/api/v1/payload/%3Fx");
        QTest::newRow("fragment") << "#" << QByteArray("/api/v1/payload/%23");
        // The percent sign itself is encoded as %25, so the typed %2F becomes %252F. Sent
        // unchanged it would be decoded into a slash by the receiver.
        QTest::newRow("percent") << "%2F" << QByteArray("/api/v1/payload/%252F");
        QTest::newRow("blank") << "12 34" << QByteArray("/api/v1/payload/12%2034");
        // Dots are harmless inside a longer segment and stay as they are; the refusal concerns a
        // code that consists of nothing but one or two dots.
        QTest::newRow("dots inside") << "..x" << QByteArray("/api/v1/payload/..x");
        // Each Cyrillic letter is two bytes in UTF-8 and each byte is encoded by itself, so three
        // letters become six escapes.
        QTest::newRow("cyrillic") << "Код" << QByteArray("/api/v1/payload/%D0%9A%D0%BE%D0%B4");
        // Dots are unreserved characters in a URL, and %2E%2E is treated as equal to .. when a
        // path is normalized. The code would climb from /payload/ to its parent whichever way it
        // was written.
        QTest::newRow("parent") << ".." << QByteArray();
        QTest::newRow("self") << "." << QByteArray();
        QTest::newRow("empty") << "" << QByteArray();
    }
    void pairingCodeStaysOnePathSegment() {
        QFETCH(QString, code);
        QFETCH(QByteArray, path);
        // With a token in place the payload request is the first and only one, which is what the
        // request count below relies on.
        env->get<ServiceAuth>()->setAuthData(storedToken());
        backend->handler = [](const SeenRequest&) {
            return Answer::json(fixtureText("root_payload"));
        };
        auto client = env->get<vitrel::app::api::PayloadsRestClient>();
        const std::string failure = failureText(client->getPayload(code.toStdString()));
        // failureText() gives an empty string for an operation that succeeded, so any text means
        // refusal. The empty request list shows that the code was checked before sending and not
        // rejected by the backend.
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

    // Covers the request on the wire, the token in memory and the token in storage. The argument
    // false asks for no progress overlay, hence the check that none was shown.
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
        // The account travels in the form body; a bearer header has no place in the request that
        // is to obtain the bearer token.
        QVERIFY(!r.hasHeader("Authorization"));
        // Compared byte for byte, so the order of the fields counts too. The password is
        // percent-encoded because characters such as & or + would otherwise split the form or
        // change their meaning in it.
        QCOMPARE(r.body, QByteArray("grant_type=password&client_id=services-cli&username=vitrel-app"
                                    "&password=") +
                             QByteArray(LinkEnvironment::kPassword).toPercentEncoding());

        QCOMPARE(auth->accessToken(), std::optional<std::string>("test-access-token-1"));
        // What lies in storage must be the protected form, not the JSON of the token.
        const auto stored = env->storage->getString(ServiceAuth::kKeyAuthData);
        QVERIFY(vitrel::support::secrets::SecretProtector::isProtected(stored));
        QVERIFY(env->progress->shown.empty());
        expectNoSecretsLeaked();
    }

    // A failed token request is handed to the caller unchanged, shows nothing, and leaves the
    // stored token in place.
    void failedTokenRequestKeepsTheStoredToken_data() {
        // Status 0 stands for a connection that is dropped without an answer. The error column is
        // a part of the expected text, not the whole of it.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("error status") << 500 << QByteArray(R"({"error":"realm down"})")
                                      << "RequestException displayText[realm down]";
        QTest::newRow("dropped connection") << 0 << QByteArray() << "HttpError";
        // A 200 alone does not make a token: the body must be an object and must hold
        // access_token. Both rows fail while the reply is read, before anything of the old token
        // is replaced.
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
        // Kept as the raw stored string, so the comparison after the failure covers the protected
        // text exactly as it lay in storage.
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
        // The rows name the operation as text because the three calls differ in type and
        // arguments; the test body picks the matching one.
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
        // One handler serves all three operations by choosing the reply from the path. Each reply
        // is a valid success, so if the late answer were still taken, it would show up as stored
        // data or a renewed subscription.
        backend->handler = [this, &sinceCancel](const SeenRequest& r) {
            Answer a = Answer::json(r.path == kTokenPath          ? fixtureText("auth_data")
                                    : r.path.endsWith("/connect") ? fixtureText("connect_response")
                                                                  : taskReply(3, std::nullopt));
            a.delayMs = 3000;
            // Deferred to the next turn of the event loop, so the cancel comes after the handler
            // has returned its delayed answer and not in the middle of the backend's own work. The
            // stopwatch starts at that same moment and leaves out the time the connection took.
            QTimer::singleShot(0, [this, &sinceCancel] {
                sinceCancel.start();
                env->progress->userCancels();
            });
            return a;
        };
        auto terminals = env->get<ServiceTerminals>();
        std::string failure;
        // Exactly one of these runs per row. If a row named something else, failure would stay
        // empty and the check for the "Cancelled: " prefix would fail.
        if (operation == "getNewToken") failure = failureText(auth->getNewToken(true));
        if (operation == "sendConnect") failure = failureText(terminals->sendConnect());
        if (operation == "sendSubscribe")
            failure = failureText(terminals->sendSubscribe({.withProgressDialog = true}));
        // Checked first because elapsed() of a timer that was never started has no defined value.
        QVERIFY(sinceCancel.isValid());
        // The answer is held back for 3000 ms, so anything below 1000 ms cannot include waiting
        // for it; the margin leaves room for a busy machine.
        QVERIFY(sinceCancel.elapsed() < 1000);
        QVERIFY2(failure.rfind("Cancelled: ", 0) == 0, failure.c_str());
        QCOMPARE(backend->requests.size(), std::size_t(1));
        QVERIFY(!terminals->data());
        QVERIFY(!terminals->subscribedAt());
        QVERIFY(env->alerts->titles().empty());

        // The dropped outcome arrives later and changes nothing.
        spin(3300);
        // By now 3300 ms have passed against a delay of 3000 ms, so the answer had time to arrive
        // and be thrown away.
        QVERIFY(!terminals->data());
        QVERIFY(!terminals->subscribedAt());
        QCOMPARE(auth->accessToken(), std::optional<std::string>("test-access-token-1"));
        QVERIFY(env->alerts->titles().empty());
    }

    // A cancel tap that reaches the overlay while it fades out after the call ended (the tap
    // arrives on a later event) keeps the outcome: the reply is stored, the subscription renewed.
    void cancelTapAfterTheCallEndedKeepsTheOutcome() {
        // The counterpart of the test above: there the cancel comes while the call is running and
        // wins, here it comes after the end and must lose.
        pair();
        backend->handler = [](const SeenRequest& r) {
            if (r.path.endsWith("/connect")) return Answer::json(fixtureText("connect_response"));
            return Answer::json(taskReply(3, std::nullopt));
        };
        // The hook holds the bare pointer of the progress fake, which belongs to the environment,
        // and each time the overlay is hidden it queues one cancel tap.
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
        // Unhooked before tear-down, so hiding an overlay from here on queues no more taps.
        env->progress->onHide = nullptr;
    }

    // Without a device name the Device.name attribute is left out altogether instead of being sent
    // empty. The order of the attributes is fixed as well, since the test compares dumped text.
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
            // The service was already started by init() while storage held no name; starting it
            // again makes it pick up the one just stored.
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
        // Both sides go through the same parse and dump, so spacing in the request body does not
        // matter while its content and any extra field do.
        Json expected = Json::object();
        expected["attributes"] = Json::parse(attributes.toStdString());
        QCOMPARE(Json::parse(r.body.toStdString()).dump(), expected.dump());

        // The stored reply, turned back into JSON, must equal the fixture, which shows that no
        // field gets lost or altered on the way through ConnectResponse.
        QCOMPARE(terminals->data()->toJson().dump(), fixture("connect_response").dump());
        QVERIFY(vitrel::support::secrets::SecretProtector::isProtected(
            env->storage->getString(ServiceTerminals::kKeyStorage)));
        // With its default options connect shows a cancellable overlay, unlike sendSubscribe(),
        // which shows one only when asked.
        QCOMPARE(env->progress->shown.size(), std::size_t(1));
        QVERIFY(env->progress->shown[0].isCancelable);
        QCOMPARE(env->progress->hidden.size(), std::size_t(1));
        expectNoSecretsLeaked();
    }

    // Error answers, bodies of the wrong shape and unreachable services reach the caller as
    // exceptions; with default errors on, the pipeline also shows its alert.
    void connectFailuresReachTheCaller_data() {
        // Three texts are kept apart: what the backend answers, a part of what the caller catches,
        // and the title the user sees. An empty alert column means that no alert may appear.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("showErrors");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("alert");  // "unknown": the errorUnknown text
        QTest::newRow("error status") << 503 << QByteArray(R"({"detail":"maintenance"})") << true
                                      << "RequestException displayText[maintenance]"
                                      << "maintenance";
        // Starts from a valid reply and spoils one field, so the type of the port is the only
        // possible cause of the failure. The exception names the field, while the user gets the
        // general text instead of such a technical one.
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
        // With default errors off the failure still reaches the caller as an exception; only the
        // alert is missing.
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
        // A reply that cannot be used leaves nothing behind, neither in memory nor in storage, so
        // a later start cannot pick up half a connection.
        QVERIFY(!terminals->data());
        QVERIFY(!env->storage->getStringNullable(ServiceTerminals::kKeyStorage));
        // Holds no title or exactly one. Comparing the whole list also catches an alert shown
        // twice.
        std::vector<std::string> expected;
        if (alert == "unknown")
            expected.push_back(vitrel::app::api::RequestSupport::generalErrorText());
        else if (!alert.isEmpty())
            expected.push_back(alert.toStdString());
        QCOMPARE(env->alerts->titles(), expected);
        expectNoSecretsLeaked();
    }

    // Not being paired is no error: the reply is empty, no exception is thrown and the backend
    // hears nothing.
    void subscribeWithoutPairingSendsNothing() {
        QVERIFY(!run(env->get<ServiceTerminals>()->sendSubscribe()));
        QVERIFY(backend->requests.empty());
    }

    // Follows one subscription from the request through the reply to the receiver, with the
    // renewal timer running at the end.
    void subscribeSendsTheTaskAndPublishesTheContext() {
        auto receiver = std::make_shared<RecordingContext>();
        ServiceRegistry::instance().registerSingleton<AppContextReceiver>(receiver);
        pair();
        const Json context = {{"screen", "order"}, {"order", {{"id", "o-1"}}}};
        backend->handler = [&](const SeenRequest&) { return Answer::json(taskReply(3, context)); };
        // A terminal link made after the receiver, as the start-up makes it.
        auto terminals = newTerminals({}, ServiceTerminals::kCheckPeriod, {});
        const auto reply = run(terminals->sendSubscribe());
        QVERIFY(reply && reply->isSuccess());

        const auto& r = backend->requests.at(0);
        QCOMPARE(r.method, QByteArray("POST"));
        // The path addresses the plug-in on the POS terminal, pos-terminal-7, while the body names
        // the display by its own terminalId(). Connect is the other way round: its path carries
        // the display's id.
        QCOMPARE(r.path,
                 QByteArray("/api/v1/terminals/pos-terminal-7/components/vitrel-plugin/tasks"));
        // The reply to this very request carries the status and the context, as the handler's
        // answer shows; nothing is fetched afterwards.
        QCOMPARE(r.query, QByteArray("sync=true"));
        QCOMPARE(r.header("Authorization"), QByteArray("Bearer test-access-token-1"));
        // The device name is sent even when there is none, as an empty string, whereas the
        // attributes of connect leave it out.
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
        // Status is the task status in the body. The error text is compared as a whole here, so
        // "FailedSubscribeError" without a colon means that no detail may follow.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("result");  // JSON; empty: no "result" key
        QTest::addColumn<QString>("error");   // empty: success
        QTest::addColumn<int>("contexts");
        QTest::newRow("3 without result") << 3 << ""
                                          << "" << 0;
        QTest::newRow("3 with text result") << 3 << "\"ok\""
                                            << "" << 0;
        // The detail after the colon comes from the result: a text is taken as it is, an object
        // gives its message field, and a number there is written out, so 17 becomes "17". With
        // neither, the bare name remains.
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
        auto receiver = std::make_shared<RecordingContext>();
        ServiceRegistry::instance().registerSingleton<AppContextReceiver>(receiver);
        pair();
        backend->handler = [&](const SeenRequest&) {
            // An empty column becomes a missing key, since an empty string is not JSON and could
            // not be parsed.
            return Answer::json(taskReply(
                status, result.isEmpty() ? std::nullopt
                                         : std::optional(Json::parse(result.toStdString()))));
        };
        auto terminals = env->get<ServiceTerminals>();
        const std::string failure = failureText(terminals->sendSubscribe());
        QCOMPARE(failure, error.toStdString());
        QCOMPARE(int(receiver->received.size()), contexts);
        // The link is fresh in each row, so for a failed subscription "as they were" means no time
        // and no running timer.
        QCOMPARE(terminals->subscribedAt().has_value(), error.isEmpty());
        QCOMPARE(terminals->isSubscriptionTimerActive(), error.isEmpty());
    }

    // The timer's check renews only once the subscription is older than 0.75 of the session
    // timeout (10 min here: 8 min); a failed renewal shows nothing and is retried until one
    // succeeds.
    void subscriptionIsRenewedWhenDue() {
        // The clock is a local variable that the test moves by hand, while the check period and
        // the retry waits run in real milliseconds. Minutes of subscription age therefore cost no
        // waiting, and the limit can be approached to the second.
        pair();
        auto now = ServiceTerminals::Clock::now();
        auto terminals =
            newTerminals([&now] { return now; }, std::chrono::milliseconds(30),
                         {std::chrono::milliseconds(40), std::chrono::milliseconds(200)});
        // The connect reply supplies the session timeout from which the renewal age is worked out.
        terminals->setData(ConnectResponse::fromJson(fixture("connect_response")));
        // This is the HTTP status. The body reports task status 3 throughout, so a failure below
        // is purely one of transport.
        int status = 200;
        backend->handler = [&](const SeenRequest&) {
            return Answer::json(taskReply(3, std::nullopt), status);
        };
        QVERIFY(run(terminals->sendSubscribe()));
        QCOMPARE(backend->requests.size(), std::size_t(1));

        now += std::chrono::minutes(7);
        // 150 ms is room for about five checks at 30 ms each, so a missing request means the check
        // declined, not that it had no chance to run.
        spin(150);
        QCOMPARE(backend->requests.size(), std::size_t(1));
        QVERIFY(terminals->isSubscriptionTimerActive());

        now += std::chrono::minutes(1);  // exactly 8 min: not yet older than the renewal age
        spin(150);
        QCOMPARE(backend->requests.size(), std::size_t(1));
        // At 8 min 1 s the subscription is over the limit for the first time. The renewal sets its
        // age back to zero, so the next step of 9 min makes it due again.
        now += std::chrono::seconds(1);
        QTRY_COMPARE(backend->requests.size(), std::size_t(2));
        QTRY_VERIFY(terminals->isSubscriptionTimerActive());

        status = 500;
        now += std::chrono::minutes(9);
        QTRY_COMPARE(backend->requests.size(), std::size_t(3));
        // A waiting retry does not replace the regular check; both are in place at the same time.
        QTRY_VERIFY(terminals->isRetryPending());
        QVERIFY(terminals->isSubscriptionTimerActive());
        QTRY_COMPARE(backend->requests.size(), std::size_t(4));  // the retry, 40 ms later
        // The fourth request is counted when it arrives, before its outcome is known here. Waiting
        // for two failures makes sure it has ended with 500 before the status is switched back.
        QTRY_COMPARE(terminals->failedSubscriptions(), 2);
        status = 200;
        QTRY_COMPARE(backend->requests.size(), std::size_t(5));  // 80 ms later: it succeeds
        QTRY_COMPARE(terminals->failedSubscriptions(), 0);
        QVERIFY(!terminals->isRetryPending());
        QVERIFY(terminals->isSubscriptionTimerActive());
        // A background renewal never shows the guest an alert.
        QVERIFY(env->alerts->titles().empty());
        QVERIFY(env->toaster->errors.empty());
        // The registry was given this link too, while its clock reads the local variable now and
        // the handler reads status. It is disposed of before those go out of scope.
        terminals->onDispose();
    }

    // Asks for the waits without spending them. The wait is 30 s doubled for each further failure:
    // the fourth gives 30 x 8 = 240 s, and the fifth would give 480 s but is cut to 300 s.
    void retryWaitsDoubleUpToFiveMinutes() {
        auto terminals = env->get<ServiceTerminals>();
        const std::vector<int> seconds{30, 60, 120, 240, 300, 300};
        for (int failures = 1; failures <= int(seconds.size()); ++failures)
            QCOMPARE(terminals->retryDelay(failures),
                     std::chrono::milliseconds(seconds[std::size_t(failures - 1)] * 1000));
    }

    // The connect dialog's first subscription runs with the overlay; a cancel or a failure is
    // retried in the background like a renewal, not dropped.
    void firstSubscriptionIsRetriedAfterCancelOrFailure_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("overlay cancelled") << true;
        QTest::newRow("terminal answers status 4") << false;
    }
    void firstSubscriptionIsRetriedAfterCancelOrFailure() {
        QFETCH(bool, cancel);
        auto receiver = std::make_shared<RecordingContext>();
        ServiceRegistry::instance().registerSingleton<AppContextReceiver>(receiver);
        pair();
        // A check period of 60 s is far beyond the length of the test, so the second request can
        // only come from the retry, which is due after 50 ms.
        auto terminals = newTerminals({}, std::chrono::seconds(60),
                                      {std::chrono::milliseconds(50), std::chrono::seconds(1)});
        terminals->setData(ConnectResponse::fromJson(fixture("connect_response")));
        bool failing = true;
        backend->handler = [&](const SeenRequest&) {
            // The cancel is queued at once and the answer held back for 500 ms, so the cancel
            // comes first. That answer carries no context, which leaves the retry as the only
            // source of the one the receiver gets.
            if (failing && cancel) {
                QTimer::singleShot(0, [this] { env->progress->userCancels(); });
                Answer a = Answer::json(taskReply(3, std::nullopt));
                a.delayMs = 500;
                return a;
            }
            if (failing) return Answer::json(taskReply(4, Json("POS closed")));
            return Answer::json(taskReply(3, Json{{"screen", "order"}}));
        };
        const std::string failure =
            failureText(terminals->sendSubscribe({.withProgressDialog = true}));
        QVERIFY(!failure.empty());
        QVERIFY(terminals->isRetryPending());
        // No event loop runs between the failed call and this line, so the retry cannot fire
        // before the backend has recovered.
        failing = false;
        QTRY_VERIFY(terminals->subscribedAt());
        QCOMPARE(receiver->received.size(), std::size_t(1));
        QVERIFY(!terminals->isRetryPending());
        // The retry shows no overlay: only the first request did.
        QCOMPARE(env->progress->shown.size(), std::size_t(1));
        terminals->onDispose();
    }

    // A week of renewals, compressed (one real millisecond is half a minute of the display's
    // clock), with the outages of an ordinary week: the terminals service failing, the POS off
    // at night, the network gone, tokens expiring while the token service is down or refusing.
    // The display ends subscribed and paired, never stayed unsubscribed longer than the POS
    // session, and showed nothing to the guest.
    void aWeekOfRenewalsWithFailuresEndsSubscribedAndPaired() {
        using namespace std::chrono;
        pair();
        // Two real milliseconds make one minute of the display, so the week of 10080 minutes takes
        // about 20 seconds.
        constexpr int kMsPerMinute = 2;
        const auto realStart = steady_clock::now();
        const auto start = ServiceTerminals::Clock::now();
        // Real time since the start is stretched by 60000 / 2 = 30000 and added to the starting
        // point, so the clock runs by itself and never goes backwards.
        const auto clock = [realStart, start] {
            return start + (steady_clock::now() - realStart) * (60000 / kMsPerMinute);
        };
        const auto minute = [&clock, start] {
            return int(duration_cast<minutes>(clock() - start).count());
        };
        // In display time the check runs each minute, the first retry waits half a minute and the
        // longest one five minutes.
        auto terminals = newTerminals(clock, milliseconds(kMsPerMinute),
                                      {milliseconds(1), milliseconds(5 * kMsPerMinute)});
        Json reply = fixture("connect_response");
        // A session of 240 minutes makes a renewal due after about 180, which gives several
        // renewals a day and lets outages of 20 to 40 minutes fall between or onto them.
        reply["config"]["data"]["session_timeout_minutes"] = 240;
        terminals->setData(ConnectResponse::fromJson(reply));

        constexpr int kDay = 24 * 60;
        // The end is exclusive: from 600 with a length of 40 covers the minutes 600 to 639.
        const auto within = [](int m, int from, int length) {
            return m >= from && m < from + length;
        };
        // Starts at 1 because the token stored by pair() counts as the first; the next one issued
        // is "week-token-2". The map notes the minute each was issued, so the handler can let it
        // expire.
        int tokensIssued = 1;
        std::map<std::string, int> issuedAt{{"test-access-token-1", 0}};
        std::vector<int> subscribed;
        backend->handler = [&](const SeenRequest& r) {
            // Read once per request, so all the decisions below are made for the same minute even
            // though the clock keeps running.
            const int m = minute();
            if (r.path == kTokenPath) {
                // The two token outages test different paths: 503 is a service that is down, which
                // keeps the old token, and 400 is a refusal, which drops it. Both must leave the
                // pairing alone.
                if (within(m, 3 * kDay + 60, 40)) return Answer::json(R"({"error":"down"})", 503);
                if (within(m, 4 * kDay + 120, 20))
                    return Answer::json(R"({"error":"invalid_grant"})", 400);
                Json token = fixture("auth_data");
                const std::string name = "week-token-" + std::to_string(++tokensIssued);
                token["access_token"] = name;
                issuedAt[name] = m;
                return Answer::json(token.dump());
            }
            const QByteArray bearer = r.header("Authorization");
            // Seven is the length of "Bearer ". A request without that prefix yields an empty
            // token, which was never issued and so gets 401.
            const std::string token =
                bearer.startsWith("Bearer ") ? bearer.mid(7).toStdString() : std::string();
            // Tokens live five hours.
            if (!issuedAt.count(token) || m - issuedAt[token] > 300)
                return Answer::json(R"({"error":"expired"})", 401);
            if (within(m, kDay + 600, 40)) return Answer::json(R"({"error":"busy"})", 503);
            // The HTTP exchange succeeds here and the task itself is refused, so the failure is
            // found in the body and not in the status line.
            if (within(m, 2 * kDay + 120, 40))
                return Answer::json(taskReply(4, Json("POS is closed")));
            if (within(m, 5 * kDay + 720, 30)) return Answer::dropped();
            // Reached only by requests that are about to succeed, so the list holds the minutes of
            // real subscriptions and not of attempts.
            subscribed.push_back(m);
            return Answer::json(taskReply(3, std::nullopt));
        };
        QVERIFY(run(terminals->sendSubscribe()));
        // The limit is three times the expected 20160 ms. The wait ends as soon as the week is
        // over, so the reserve costs nothing on a fast machine.
        QVERIFY(QTest::qWaitFor([&] { return minute() >= 7 * kDay; }, 7 * kDay * kMsPerMinute * 3));

        // Only reported, not checked, because it grows when the machine stalls.
        int longestGap = 0;
        for (std::size_t i = 1; i < subscribed.size(); ++i)
            longestGap = std::max(longestGap, subscribed[i] - subscribed[i - 1]);
        qInfo("%zu subscriptions in a week, %d token requests, longest gap %d min",
              subscribed.size(), int(backend->to(kTokenPath).size()), longestGap);
        // Every outage is followed by a subscription before the next one begins (the gaps
        // themselves depend on how busy the machine is: the clock is compressed real time).
        for (const int outageEnd :
             {kDay + 640, 2 * kDay + 160, 3 * kDay + 100, 4 * kDay + 140, 5 * kDay + 750}) {
            // Each value is the start of an outage plus its length, for example 600 + 40 = 640 on
            // the second day. The subscription must come within the 720 minutes after it, which
            // ends before the next outage starts.
            QVERIFY2(std::any_of(
                         subscribed.begin(), subscribed.end(),
                         [outageEnd](int m) { return m >= outageEnd && m < outageEnd + kDay / 2; }),
                     qPrintable(QString::number(outageEnd)));
        }
        // One subscription per full session length is the least that keeps the display subscribed:
        // 10080 / 240 = 42. Renewing at about 180 minutes gives some 56, so there is room for
        // outages and delays.
        QVERIFY(subscribed.size() >= std::size_t(7 * kDay / 240));
        // The check runs every compressed minute and a renewal may be on its way right now:
        // between those the timer runs again.
        QTRY_VERIFY(terminals->isSubscriptionTimerActive());
        QVERIFY(env->get<ServicePayloads>()->data());
        QVERIFY(env->storage->getStringNullable(ServicePayloads::kKeyPayload));
        QVERIFY(env->alerts->titles().empty());
        QVERIFY(env->toaster->errors.empty());
        expectNoSecretsLeaked();
        terminals->onDispose();
    }

    // Two payload requests rejected at once cause one token request; both are repeated with the
    // new token and succeed.
    void simultaneousExpiriesRenewTheTokenOnce() {
        // Both requests leave with the old token and both get 401. The renewal has to be shared: a
        // second token request would show that each rejected call renewed by itself.
        env->get<ServiceAuth>()->setAuthData(storedToken());
        backend->handler = withTokenEndpoint([](const SeenRequest& r) {
            if (r.header("Authorization") != "Bearer test-access-token-2")
                return Answer::json(R"({"error":"expired"})", 401);
            return Answer::json(fixtureText("root_payload"));
        });
        auto client = env->get<vitrel::app::api::PayloadsRestClient>();
        // The client is a parameter and not a capture, so the coroutine holds its own shared
        // pointer while it is suspended.
        auto both =
            [](std::shared_ptr<vitrel::app::api::PayloadsRestClient> c) -> QCoro::Task<int> {
            // A QCoro task starts running when it is created, so both requests are under way
            // before either is awaited. Awaiting the first one before creating the second would
            // renew the token in between and the two would never collide.
            auto first = c->getPayload("code-1");
            auto second = c->getPayload("code-2");
            co_await std::move(first);
            co_await std::move(second);
            co_return 2;
        };
        QCOMPARE(run(both(client)), 2);
        QCOMPARE(backend->to(kTokenPath).size(), std::size_t(1));
        // Two each: the attempt that was rejected and its repetition with the new token.
        QCOMPARE(backend->to("/api/v1/payload/code-1").size(), std::size_t(2));
        QCOMPARE(backend->to("/api/v1/payload/code-2").size(), std::size_t(2));
        QCOMPARE(env->get<ServiceAuth>()->accessToken(),
                 std::optional<std::string>("test-access-token-2"));
        expectNoSecretsLeaked();
    }

    // A token problem never unpairs the display. When the token service refuses the service
    // account (400/401) the token is dropped and the pairing stays; when it cannot be reached or
    // fails (5xx, no answer) the token stays too and the request fails as a connection error, to
    // be tried again later.
    void tokenProblemsNeverRemoveThePairing_data() {
        // The error of the refused rows is "expired", the text of the API's own 401, and not
        // "invalid_grant" from the token service: the caller learns why its request failed. In the
        // other rows the failure to reach the token service is what counts.
        QTest::addColumn<int>("tokenStatus");  // 0: the connection is dropped
        QTest::addColumn<bool>("tokenKept");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused: 400") << 400 << false << "RequestException displayText[expired]";
        QTest::newRow("refused: 401") << 401 << false << "RequestException displayText[expired]";
        QTest::newRow("server error") << 503 << true << "HttpError [connection error]";
        QTest::newRow("no answer") << 0 << true << "HttpError [connection error]";
    }
    void tokenProblemsNeverRemoveThePairing() {
        QFETCH(int, tokenStatus);
        QFETCH(bool, tokenKept);
        QFETCH(QString, error);
        pair();
        auto terminals = env->get<ServiceTerminals>();
        // Puts a connect reply into storage, so the check below that it survives has something to
        // find.
        terminals->setData(ConnectResponse::fromJson(fixture("connect_response")));
        backend->handler = [tokenStatus](const SeenRequest& r) {
            if (r.path == kTokenPath) {
                if (tokenStatus == 0) return Answer::dropped();
                return Answer::json(R"({"error":"invalid_grant"})", tokenStatus);
            }
            return Answer::json(R"({"error":"expired"})", 401);
        };
        const std::string failure = failureText(
            terminals->sendSubscribe({.withProgressDialog = false, .showDefaultErrors = false}));
        QVERIFY2(failure.find(error.toStdString()) == 0, failure.c_str());
        QVERIFY(!backend->to(kTokenPath).empty());  // a dropped connection may be tried twice
        // Memory and storage must agree; a token dropped only in memory would be back after the
        // next start.
        QCOMPARE(env->get<ServiceAuth>()->authData().has_value(), tokenKept);
        QCOMPARE(env->storage->getStringNullable(ServiceAuth::kKeyAuthData).has_value(), tokenKept);
        QVERIFY(env->get<ServicePayloads>()->data());
        QVERIFY(env->storage->getStringNullable(ServicePayloads::kKeyPayload));
        QVERIFY(env->storage->getStringNullable(ServiceTerminals::kKeyStorage));
        QVERIFY(env->alerts->titles().empty());
        // The retry of the subscription gets a new token once the token service answers.
        QVERIFY(terminals->isRetryPending());
        terminals->onDispose();

        // Both kinds of row end with the second token. A kept token is sent, gets 401 and is
        // renewed, and where it was dropped a new one has to be fetched in any case.
        backend->handler = withTokenEndpoint([](const SeenRequest& r) {
            if (r.header("Authorization") != "Bearer test-access-token-2")
                return Answer::json(R"({"error":"expired"})", 401);
            return Answer::json(taskReply(3, std::nullopt));
        });
        QVERIFY(run(terminals->sendSubscribe()));
        QCOMPARE(env->get<ServiceAuth>()->accessToken(),
                 std::optional<std::string>("test-access-token-2"));
        expectNoSecretsLeaked();
    }

    // A 401 that survives a successful renewal (the backend refuses the new token as well) drops
    // the token with the authErrorTitle alert, and still keeps the pairing.
    void rejectedSessionDropsOnlyTheToken() {
        pair();
        auto terminals = env->get<ServiceTerminals>();
        // The token service answers properly and the API refuses whatever it is sent, so the
        // renewal succeeds and the repeated request still gets 401. The operation has to stop
        // there instead of renewing again.
        backend->handler = withTokenEndpoint(
            [](const SeenRequest&) { return Answer::json(R"({"error":"no"})", 401); });
        const std::string failure = failureText(terminals->sendSubscribe());
        QVERIFY2(failure.find("RequestException displayText[no]") == 0, failure.c_str());
        QVERIFY(!env->get<ServiceAuth>()->authData());
        QVERIFY(env->get<ServicePayloads>()->data());
        QVERIFY(env->storage->getStringNullable(ServicePayloads::kKeyPayload));
        // Two alerts in this order: the one about the session, then the text of the failed request
        // itself, since default errors are on in this call.
        QCOMPARE(
            env->alerts->titles(),
            (std::vector<std::string>{vitrel::app::api::RequestSupport::authErrorText(), "no"}));
        expectNoSecretsLeaked();
    }
};

// Runs the tests with a core application and no GUI. The moc output is included below because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(LinkBackendTest)
#include "linkbackendtest.moc"
