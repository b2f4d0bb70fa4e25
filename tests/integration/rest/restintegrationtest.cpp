// The HTTP clients and the request pipeline against fake services on 127.0.0.1: token renewal
// with concurrent 401s, failed renewals and the sign-out, the error mapping of real answers,
// the request slow-down, bodies of the wrong shape, time-outs and refused connections, and
// answers that drip, never end or announce too much.

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include "app/api/pipeline/Request.h"
#include "app/api/pipeline/SessionSink.h"
#include "app/branding/text/AppTranslates.h"
#include "support/debug/SlowRequests.h"
#include "support/format/Json.h"
#include "support/registry/ServiceRegistry.h"
#include "support/rest/HttpClientBuilder.h"
#include "support/rest/RefreshTokenInterceptor.h"
#include "support/rest/RequestConfigureInterceptor.h"
#include "support/rest/TokenSession.h"
#include "testsupport/FakeBackend.h"
#include "testsupport/RestFakes.h"

using namespace vitrel::support::rest;
using vitrel::app::api::Request;
using vitrel::app::api::RequestFlags;
using vitrel::app::api::SessionSink;
using vitrel::app::branding::AppTranslates;
using vitrel::support::format::Json;
using vitrel::support::format::JsonFormatError;
using vitrel::support::registry::ServiceRegistry;
using vitrel::testsupport::Answer;
using vitrel::testsupport::FakeBackend;
using vitrel::testsupport::SeenRequest;

namespace {

// The two tokens differ in their whole text, so a search for one never matches the other. Every
// session starts with this one, which the fake payload service refuses, so a payload call begins
// with a 401.
constexpr const char* kOldToken = "tok-OLD-4f1c9a";
constexpr const char* kNewToken = "tok-NEW-8d2e7b";
// Only letters, digits and hyphens are used, which form encoding leaves unchanged. The same search
// text therefore finds the password in a raw string, in a logged form and in the body that went
// over the wire.
constexpr const char* kPassword = "pw-SECRET-93kq";

// Expected alert titles are looked up through the key, so a reworded default text does not break
// the tests.
std::string shownText(AppTranslates key) {
    return std::string(vitrel::app::branding::defaultText(key));
}

constexpr const char* kTokenPath = "/realms/master/protocol/openid-connect/token";
constexpr const char* kPayloadPath = "/api/v1/payload/";

/// The auth, payloads and other services on the shared fake backend.
struct RestServices {
    FakeBackend backend;
    // Read anew for each token request, because the handler works on this object. A test may
    // therefore set it after init() has built the services and the clients.
    bool tokenFails = false;

    RestServices() {
        // The handler holds the address of this object, so a RestServices must stay where it was
        // built. The test class keeps it behind a unique_ptr for that reason.
        backend.handler = [this](const SeenRequest& r) { return answer(r); };
    }

    std::string baseUrl() const { return backend.baseUrl(); }
    std::size_t tokenRequests() const { return backend.to(kTokenPath).size(); }
    // Gives an empty array when no token request came in, since back() on an empty list is not
    // allowed.
    QByteArray lastTokenBody() const {
        const auto seen = backend.to(kTokenPath);
        return seen.empty() ? QByteArray() : seen.back().body;
    }
    // One entry per payload request, repeats included, whatever terminal code follows the prefix.
    // The tests count old and new headers in this list to tell first attempts from repeats.
    QList<QByteArray> payloadAuthorizations() const {
        QList<QByteArray> out;
        for (const auto& r : backend.to(kPayloadPath)) out << r.header("Authorization");
        return out;
    }

private:
    // Picks the answer from the path alone, apart from the token path, which also needs POST, and
    // the payload path, which looks at the Authorization header. A path that matches no branch
    // ends in the plain text 404 at the bottom; the download test uses that for its missing file.
    Answer answer(const SeenRequest& r) const {
        const QByteArray& path = r.path;
        if (path == kTokenPath && r.method == "POST") {
            if (tokenFails) return Answer::json(R"({"error":"server_error"})", 500);
            return Answer::json(std::string(R"({"access_token":")") + kNewToken +
                                R"(","refresh_token":"rt-1","expires_in":300})");
        }
        if (path.startsWith(kPayloadPath)) {
            // Only the new token is accepted. An old token and a missing header get the same 401,
            // so a payload call succeeds only after the session has moved on to kNewToken.
            if (r.header("Authorization") != QByteArray("Bearer ") + kNewToken)
                return Answer::json(R"({"detail":"expired"})", 401);
            // The prefix "/api/v1/payload/" is 16 characters long, so mid(16) leaves just the
            // code: "/api/v1/payload/A" gives "A". The code goes into the JSON unescaped, so a
            // test code must not hold quotes or backslashes. Echoing it back lets a test see that
            // each caller got its own answer. Change the number together with kPayloadPath.
            const QByteArray code = QByteArray::fromPercentEncoding(path.mid(16));
            return Answer::json(R"({"terminal":")" + code.toStdString() + R"("})");
        }
        if (path == "/slow/payload" || path == "/other") return Answer::json(R"({"ok":true})");
        if (path == "/slow/payload-fail") return Answer::json(R"({"detail":"no"})", 500);
        if (path.startsWith("/shape/")) {
            // "/shape/" has 7 characters, as has "/error/" below. A name without a branch of its
            // own, such as "good", gets the well-formed object with a text port.
            const QByteArray which = path.mid(7);
            if (which == "list") return Answer::json(R"([{"host":"h","port":"5672"}])");
            if (which == "missing") return Answer::json(R"({"host":"h"})");
            if (which == "number") return Answer::json(R"({"host":"h","port":5672})");
            return Answer::json(R"({"host":"h","port":"5672"})");
        }
        if (path == "/files/picture.png")
            return Answer::bytes("image/png", QByteArray("\x89PNG\r\n\x1a\n\xff", 9));
        // Each name is one way an error body can be built: a blank "error" beside a usable
        // "detail", an "error" that is not text, a body that is not JSON, and, for any other name,
        // a numeric "error_code". The expected texts stand in mapsRealErrorAnswers_data(), so the
        // two have to change together.
        if (path.startsWith("/error/")) {
            const QByteArray which = path.mid(7);
            if (which == "blank")
                return Answer::json(R"({"error":"  ","detail":"Код не найден"})", 404);
            if (which == "number") return Answer::json(R"({"error":5})", 400);
            if (which == "text") return Answer::bytes("text/html", "Bad Gateway", 502);
            return Answer::json(R"({"error_code":5,"error":"x"})", 400);
        }
        return Answer::bytes("text/plain", "gone", 404);
    }
};

/// A server that accepts connections and then either drops them or never answers.
struct RawServer {
    enum class Mode { Drop, Silent };
    QTcpServer server;
    Mode mode;
    std::vector<QTcpSocket*> held;

    explicit RawServer(Mode m) : mode(m) {
        // Port 0 lets the system pick a free port; baseUrl() reads the chosen one back. The
        // constructor must therefore have run before a client is given the address.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                if (mode == Mode::Drop) {
                    // The drop waits for the first bytes of the request, so the client sees a
                    // connection that was accepted and then lost, not one that was refused.
                    // deleteLater() is needed because the socket is still emitting the signal that
                    // runs this code.
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                        socket->readAll();
                        socket->abort();
                        socket->deleteLater();
                    });
                } else {
                    // The connection stays open because nothing closes it: the socket is a child
                    // of the server and lives until the server is destroyed. The client is
                    // connected and can send, but waits in vain for an answer.
                    held.push_back(socket);
                }
            }
        });
    }
    std::string baseUrl() const {
        return "http://127.0.0.1:" + std::to_string(server.serverPort());
    }
};

/// A server that answers every request with a 200 whose body never comes to an end: one byte a
/// second (Drip), as fast as the socket takes it (Endless), or after a Content-Length far above
/// any limit (Huge).
struct EndlessServer {
    enum class Mode { Drip, Endless, Huge };
    QTcpServer server;
    Mode mode;
    // Bytes of body handed to the sockets, summed over all connections and without the response
    // heads. Part of them may still wait in a socket's buffer, so this is an upper bound for what
    // really went out.
    qint64 written = 0;

    explicit EndlessServer(Mode m) : mode(m) {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { answer(socket); });
        });
    }
    std::string baseUrl() const {
        return "http://127.0.0.1:" + std::to_string(server.serverPort());
    }

private:
    void answer(QTcpSocket* socket) {
        socket->readAll();
        // readyRead may fire more than once when a request arrives in pieces. The property marks
        // the socket as answered, so it gets one head and one timer; a second head would end up in
        // the middle of the body.
        if (socket->property("answered").toBool()) return;
        socket->setProperty("answered", true);
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
        // Huge announces 10 * 1024 * 1024 * 1024 = 10737418240 bytes. Drip announces 100000 bytes,
        // which at one a second would take more than 27 hours. Endless gives no length, so over
        // HTTP its body would end only when the connection closes, which this server never does by
        // itself.
        head += mode == Mode::Huge   ? "Content-Length: 10737418240\r\n\r\n"
                : mode == Mode::Drip ? "Content-Length: 100000\r\n\r\n"
                                     : "Connection: close\r\n\r\n";
        socket->write(head);
        // The timer is a child of the socket, so it cannot outlive the socket its callback writes
        // to.
        auto* timer = new QTimer(socket);
        const bool drip = mode == Mode::Drip;
        // An interval of 0 fires on each pass of the event loop. That sends as fast as possible
        // and still leaves the client, which shares the loop, time to read and to abort.
        timer->setInterval(drip ? 1000 : 0);
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, drip] {
            // Once the client has aborted, write() would return -1 and pull the count in written
            // down, so nothing is written after the connection is gone.
            if (socket->state() != QAbstractSocket::ConnectedState) return;
            // The endless answer waits while the socket still holds a lot unsent.
            if (!drip && socket->bytesToWrite() > 256 * 1024) return;
            const QByteArray chunk(drip ? 1 : 64 * 1024, 'x');
            written += socket->write(chunk);
        });
        timer->start();
    }
};

/// Obtains a token from the auth service the way the auth session does: through a Request with
/// token handling and default errors off, failing with the outcome's error.
struct TestTokenSession : TokenSession {
    std::shared_ptr<HttpClient> authClient;
    std::optional<std::string> token = kOldToken;
    int renewals = 0;

    // The client is taken by value on purpose: a coroutine keeps its parameters in its own frame,
    // so the shared pointer holds the client alive while the request is suspended. A reference
    // could dangle by the time the answer comes. The other fetch functions here do the same.
    static QCoro::Task<std::string> fetchToken(std::shared_ptr<HttpClient> client) {
        FormFields fields;
        fields.emplace_back("grant_type", "password");
        fields.emplace_back("client_id", "services-cli");
        fields.emplace_back("username", "vitrel-app");
        fields.emplace_back("password", kPassword);
        const HttpResponse response =
            co_await client->post(kTokenPath, RequestBody::form(std::move(fields)));
        // The checks run from the outside in: the body must be an object before it can be asked
        // for a key, and the key must exist before its type is read. A token answer of the wrong
        // shape thus ends as a JsonFormatError.
        if (!response.data.is_object() || !response.data.contains("access_token") ||
            !response.data["access_token"].is_string())
            throw JsonFormatError("no access_token");
        co_return response.data["access_token"].get<std::string>();
    }

    std::optional<std::string> accessToken() const override { return token; }

    QCoro::Task<std::string> renewAccessToken() override {
        // Counted before the request is made, so a renewal that fails is counted as well; the test
        // for failed renewals expects exactly 1.
        ++renewals;
        Request<std::string> request(
            fetchToken(authClient),
            RequestFlags{.isAutoCatchTokenError = false, .isShowDefaultErrors = false});
        const auto d = co_await request.send();
        if (d.response) {
            // The session takes the new token before the coroutine returns it, so whoever asks
            // accessToken() after the renewal already gets the new one. On the failure paths below
            // the old token stays untouched.
            token = *d.response;
            co_return *d.response;
        }
        // The outcome is turned back into an exception, because the interface reports a failed
        // renewal by throwing. The last throw covers an outcome that holds neither a response nor
        // an error.
        if (d.apiError) throw *d.apiError;
        if (d.networkError) d.networkError->rethrow();
        if (d.unhandledError) d.unhandledError->rethrow();
        throw std::runtime_error("Failed auth.getToken");
    }
};

// Shares the token session with the HTTP client, so a sign-out here also empties what
// accessToken() returns to the interceptor. The tokens pointer must be set before the first call;
// init() does that, and a test that swaps m_tokens has to swap it here too.
struct FakeSession : SessionSink {
    std::shared_ptr<TestTokenSession> tokens;
    int cleared = 0;
    // An empty token counts as none, the same as a session that was signed out.
    bool isContainsToken() const override { return tokens->token && !tokens->token->empty(); }
    void signOut() override {
        ++cleared;
        tokens->token.reset();
    }
};

// Puts the code into the path as it stands, without encoding it. unsafeAddressIsNeverSent()
// depends on that to hand the client dots and encoded slashes.
QCoro::Task<std::string> fetchTerminal(std::shared_ptr<HttpClient> client, std::string code) {
    const HttpResponse response = co_await client->get(kPayloadPath + code);
    co_return response.data.at("terminal").get<std::string>();
}

/// A reader with the strictness of the backend records: an object with text "host" and "port".
QCoro::Task<std::string> fetchBroker(std::shared_ptr<HttpClient> client, std::string which) {
    const HttpResponse response = co_await client->get("/shape/" + which);
    const Json& data = response.data;
    if (!data.is_object()) throw JsonFormatError("broker settings are not an object");
    // The presence check has to come before the type check. A numeric 5672 is refused although it
    // could be converted, which is what the "number" row of the shape test needs.
    if (!data.contains("port") || !data["port"].is_string())
        throw JsonFormatError("\"port\" is not text");
    co_return data["port"].get<std::string>();
}

QCoro::Task<int> status(std::shared_ptr<HttpClient> client, std::string path) {
    const HttpResponse response = co_await client->get(std::move(path));
    co_return response.statusCode;
}

// Awaits one after the other, yet the work overlaps: a QCoro::Task starts running when it is
// created, so both tasks are already under way when this is called. The second result simply waits
// until the first has been taken. With tasks that start only on co_await, the renewal test would
// no longer have two calls in flight.
template <class A, class B>
QCoro::Task<std::pair<A, B>> both(QCoro::Task<A> a, QCoro::Task<B> b) {
    A first = co_await std::move(a);
    B second = co_await std::move(b);
    co_return std::make_pair(std::move(first), std::move(second));
}

/// Records each step it sees and, when told, turns one kind of step around.
struct Recorder : Interceptor {
    std::string name;
    QStringList* seen;
    bool rejectResponse = false;
    bool resolveError = false;
    bool throwOnRequest = false;

    Recorder(std::string n, QStringList* s) : name(std::move(n)), seen(s) {}

    QCoro::Task<RequestStep> onRequest(RequestOptions options) override {
        *seen << QString::fromStdString(name + ".request");
        if (throwOnRequest) throw std::runtime_error("interceptor bug");
        options.headers.set("X-" + name, "1");
        co_return RequestStep::next(std::move(options));
    }
    QCoro::Task<ResponseStep> onResponse(HttpResponse response) override {
        *seen << QString::fromStdString(name + ".response");
        if (rejectResponse)
            co_return ResponseStep::reject(
                HttpError(HttpErrorType::Unknown, response.request, "refused by " + name));
        co_return ResponseStep::next(std::move(response));
    }
    QCoro::Task<ErrorStep> onError(HttpError error) override {
        *seen << QString::fromStdString(name + ".error");
        if (resolveError) {
            HttpResponse replacement;
            // 299 is a status the fake services never send, so a caller that sees it knows the
            // answer came from this replacement.
            replacement.statusCode = 299;
            replacement.request = error.request();
            co_return ErrorStep::resolve(std::move(replacement));
        }
        co_return ErrorStep::next(std::move(error));
    }
};

}  // namespace

class RestIntegrationTest : public QObject {
    Q_OBJECT

    std::unique_ptr<RestServices> m_backend;
    std::shared_ptr<TestTokenSession> m_tokens;
    std::shared_ptr<FakeSession> m_session;
    std::shared_ptr<resttest::RecordingAlertPresenter> m_alerts;
    std::shared_ptr<resttest::RecordingFailureReporter> m_reporter;
    std::unique_ptr<resttest::LogCapture> m_log;

    HttpClientOptions options(const std::string& base) const {
        HttpClientOptions o;
        o.baseUrl = base;
        return o;
    }

    /// The payloads client as the product builds it.
    std::shared_ptr<HttpClient> payloadsClient(const std::string& base) {
        return HttpClientBuilder::authenticatedClient(options(base), m_tokens, LogMode::None);
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so every row starts with a
    // fresh backend, the old token and empty recorders. The fakes go into the global registry
    // before any client call or Request of the test. The log capture comes last, so it holds what
    // happens from then on.
    void init() {
        m_backend = std::make_unique<RestServices>();
        QVERIFY(m_backend->backend.listening());
        m_tokens = std::make_shared<TestTokenSession>();
        // The token service has a client of its own, apart from the payloads client and its token
        // handling. Its Compact log mode is what writes the token form to the log, where the
        // masking is checked.
        m_tokens->authClient = HttpClientBuilder::instanceClient({}, {}, LogMode::Compact,
                                                                 options(m_backend->baseUrl()));
        m_session = std::make_shared<FakeSession>();
        m_session->tokens = m_tokens;
        m_alerts = std::make_shared<resttest::RecordingAlertPresenter>();
        m_reporter = std::make_shared<resttest::RecordingFailureReporter>();
        auto& registry = ServiceRegistry::instance();
        registry.registerSingleton<SessionSink>(m_session);
        registry.registerSingleton<AlertPresenter>(m_alerts);
        registry.registerSingleton<FailureReporter>(m_reporter);
        registry.registerSingleton<Toaster>(std::make_shared<resttest::RecordingToaster>());
        m_log = std::make_unique<resttest::LogCapture>();
    }

    // Runs after each test and row, so the credential check covers every scenario without a line
    // in the tests. The log and the reporter are read before anything is taken down; after that
    // the registry lets go of the fakes and the backend goes last.
    void cleanup() {
        // Nothing logged or reported may hold a credential.
        const std::string logged = m_log->all();
        QVERIFY2(logged.find(kOldToken) == std::string::npos, "old token in the log");
        QVERIFY2(logged.find(kNewToken) == std::string::npos, "new token in the log");
        QVERIFY2(logged.find(kPassword) == std::string::npos, "password in the log");
        for (const auto& f : m_reporter->failures) {
            for (const auto& [name, value] : f.headers)
                QVERIFY(value.find(kOldToken) == std::string::npos);
            // A failure without a request body counts as an empty string, in which the password
            // cannot be found.
            QVERIFY(f.requestBody.value_or("").find(kPassword) == std::string::npos);
        }
        m_log.reset();
        ServiceRegistry::instance().reset();
        m_backend.reset();
    }

    void concurrentExpiriesCauseOneRenewal() {
        auto client = payloadsClient(m_backend->baseUrl());
        // Constructing the requests already starts both calls, since the tasks run until their
        // first wait. Both leave with the old token, and neither knows yet that the other will be
        // refused.
        Request<std::string> first(fetchTerminal(client, "A"));
        Request<std::string> second(fetchTerminal(client, "B"));
        const auto [a, b] = resttest::run(both(first.send(), second.send()));

        QCOMPARE(a.response.value_or(""), std::string("A"));
        QCOMPARE(b.response.value_or(""), std::string("B"));
        // The single token request is the point of the test: two 401s must share one renewal. The
        // two log lines checked further down tell the roles apart, as one call does the renewal
        // and the other only notices that the token has changed and repeats itself.
        QCOMPARE(m_backend->tokenRequests(), std::size_t(1));
        QCOMPARE(m_tokens->renewals, 1);
        // Two rejected calls with the old token, each repeated once with the new one.
        const QByteArray oldHeader = QByteArray("Bearer ") + kOldToken;
        const QByteArray newHeader = QByteArray("Bearer ") + kNewToken;
        QCOMPARE(m_backend->payloadAuthorizations().count(oldHeader), 2);
        QCOMPARE(m_backend->payloadAuthorizations().count(newHeader), 2);
        QCOMPARE(m_backend->payloadAuthorizations().size(), 4);
        QVERIFY(m_alerts->alerts.empty());
        QCOMPARE(m_session->cleared, 0);
        QCOMPARE(m_log->matching("[RefreshTokenInterceptor] Try refresh token on error").size(),
                 std::size_t(1));
        QCOMPARE(m_log
                     ->matching(
                         "[RefreshTokenInterceptor] Repeat request on error, because token changed")
                     .size(),
                 std::size_t(1));
        // The form of the token request went out complete, and was logged masked.
        QVERIFY(m_backend->lastTokenBody().contains(QByteArray("password=") + kPassword));
        QCOMPARE(m_log->matching(R"("password":"***")").size(), std::size_t(1));
    }

    // A renewal that fails on the way (the token service answers 500 or drops the connection)
    // leaves the session as it was: the request fails as a connection error, not with its own
    // 401, so the pipeline neither signs the display out nor shows the session alert.
    void renewalFailingOnTheWayKeepsTheSession_data() {
        QTest::addColumn<bool>("dropConnection");
        QTest::newRow("token service answers 500") << false;
        QTest::newRow("token service drops the connection") << true;
    }
    void renewalFailingOnTheWayKeepsTheSession() {
        QFETCH(bool, dropConnection);
        // Built for both rows, though only one uses it, and declared before the run so that it is
        // still listening when the renewal connects.
        RawServer dropping(RawServer::Mode::Drop);
        if (dropConnection) {
            // Replacing the client after init() works because renewAccessToken() reads authClient
            // at the moment of the renewal.
            m_tokens->authClient = HttpClientBuilder::instanceClient({}, {}, LogMode::Compact,
                                                                     options(dropping.baseUrl()));
        } else {
            m_backend->tokenFails = true;
        }
        auto client = payloadsClient(m_backend->baseUrl());
        Request<std::string> request(fetchTerminal(client, "A"));
        const auto d = resttest::run(request.send());

        QVERIFY(!d.apiError);
        QVERIFY(d.networkError);
        QVERIFY2(d.networkError->text().find("The access token could not be renewed") !=
                     std::string::npos,
                 d.networkError->text().c_str());
        QCOMPARE(m_tokens->renewals, 1);
        // In the drop row the token request goes to the other server, so the fake backend sees
        // none. In the 500 row it sees exactly one, which also shows that the failed renewal is
        // not tried again.
        QCOMPARE(m_backend->tokenRequests(), std::size_t(dropConnection ? 0 : 1));
        QCOMPARE(m_session->cleared, 0);
        QVERIFY(m_tokens->token);
        QCOMPARE(m_alerts->titles(),
                 (std::vector<std::string>{shownText(AppTranslates::errorConnection)}));
        QCOMPARE(m_log->matching("[RefreshTokenInterceptor] Failed refresh token ").size(),
                 std::size_t(1));
    }

    void tokenChangedWhileRenewalFailedIsRepeated() {
        // The auth session moves on to the new token while this request's renewal fails.
        m_backend->tokenFails = true;
        struct SwitchingSession : TestTokenSession {
            QCoro::Task<std::string> renewAccessToken() override {
                // The token changes before the failure is thrown, so when the interceptor handles
                // the error, accessToken() already returns something other than the token that was
                // refused. That difference is what makes it repeat the request instead of failing
                // it.
                token = kNewToken;
                throw std::runtime_error("renewal failed");
                // Never reached, but it makes this function a coroutine. Without it the exception
                // would leave the plain call itself and not the co_await on the returned task.
                co_return std::string();
            }
        };
        auto switching = std::make_shared<SwitchingSession>();
        // The swap must come before payloadsClient(), which passes the current m_tokens to the
        // builder. The session fake is switched as well, so both look at the same token.
        m_tokens = switching;
        m_session->tokens = switching;
        auto client = payloadsClient(m_backend->baseUrl());
        Request<std::string> request(fetchTerminal(client, "Z"));
        const auto d = resttest::run(request.send());
        QCOMPARE(d.response.value_or(""), std::string("Z"));
        QCOMPARE(m_log->matching("after failed refresh, because token changed").size(),
                 std::size_t(1));
    }

    void mapsRealErrorAnswers_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("shown");
        // The key expected from the error is the whole body as received, except when the answer
        // holds an "error_code": there the number 5 becomes the text "5".
        QTest::addColumn<QString>("key");
        QTest::newRow("blank error, detail") << "blank"
                                             << "Код не найден"
                                             << R"({"error":"  ","detail":"Код не найден"})";
        QTest::newRow("error a number")
            << "number" << QString::fromStdString(shownText(AppTranslates::errorUnknown))
            << R"({"error":5})";
        QTest::newRow("text body")
            << "text" << QString::fromStdString(shownText(AppTranslates::errorUnknown))
            << "Bad Gateway";
        QTest::newRow("numeric error_code") << "code"
                                            << "x"
                                            << "5";
    }
    void mapsRealErrorAnswers() {
        QFETCH(QString, which);
        QFETCH(QString, shown);
        QFETCH(QString, key);
        auto client = HttpClientBuilder::instanceClient({}, {}, LogMode::Compact,
                                                        options(m_backend->baseUrl()));
        Request<int> request(status(client, "/error/" + which.toStdString()));
        const auto d = resttest::run(request.send());
        QVERIFY(d.apiError);
        QCOMPARE(QString::fromStdString(d.apiError->displayText()), shown);
        QCOMPARE(QString::fromStdString(d.apiError->key().value_or("<none>")), key);
        QCOMPARE(m_alerts->titles(), std::vector<std::string>{shown.toStdString()});
    }

    // A download takes an outside address as it stands (its query kept byte for byte), keeps
    // the body as bytes, logs the call masked, and fails with the answer of an error status.
    void downloadsOutsideAddresses() {
        auto client = HttpClientBuilder::instanceClient({}, {}, LogMode::Compact, options({}));
        const QUrl address(QString::fromStdString(
            m_backend->baseUrl() + "/files/picture.png?w=96&sig=a%2Bb&access_token=t0k"));
        HttpHeaders headers;
        headers.set("Authorization", "Api-Key s3cret");
        const HttpResponse response = resttest::run(client->download(address, headers));
        QCOMPARE(response.body, QByteArray("\x89PNG\r\n\x1a\n\xff", 9));
        // The body of a download is not parsed, so the JSON side of the response stays null.
        QVERIFY(response.data.is_null());
        QCOMPARE(m_backend->backend.to("/files/picture.png").back().query,
                 QByteArray("w=96&sig=a%2Bb&access_token=t0k"));
        const std::string logged = m_log->all();
        QVERIFY2(logged.find("s3cret") == std::string::npos, logged.c_str());
        QVERIFY2(logged.find("t0k") == std::string::npos, logged.c_str());
        QCOMPARE(m_log->matching("Request => [GET").size(), std::size_t(1));

        const QUrl missing(QString::fromStdString(m_backend->baseUrl() + "/files/missing.png"));
        try {
            resttest::run(client->download(missing));
            QFAIL("no error");
        } catch (const HttpError& e) {
            // An error status keeps its response on the exception, so a caller can tell a missing
            // file from a lost connection.
            QVERIFY(e.response());
            QCOMPARE(e.response()->statusCode, 404);
        }
        // An address whose scheme is not HTTP fails with the same exception type as a failed call,
        // so callers need only one catch.
        QVERIFY_THROWS_EXCEPTION(HttpError,
                                 resttest::run(client->download(QUrl("ftp://127.0.0.1/file"))));
    }

    void slowsDownOnlyMatchingSuccesses() {
        auto slow = std::make_shared<vitrel::support::debug::SlowRequests>();
        // The mixed case is deliberate: the pattern "PayLoad" has to match "/slow/payload", so
        // upper and lower case must not matter.
        slow->set("PayLoad", 400);
        ServiceRegistry::instance().registerSingleton<vitrel::support::debug::SlowRequests>(slow);
        auto client = HttpClientBuilder::instanceClient({}, {}, LogMode::Compact,
                                                        options(m_backend->baseUrl()));
        QElapsedTimer clock;

        clock.start();
        QCOMPARE(resttest::run(status(client, "/slow/payload")), 200);
        QVERIFY(clock.elapsed() >= 400);
        const auto slowLines =
            m_log->messages("Запрос замедлен!", vitrel::support::logging::Level::Error);
        QCOMPARE(slowLines.size(), std::size_t(1));
        QVERIFY(
            QString::fromStdString(slowLines[0]).startsWith("Request != [GET http://127.0.0.1:"));

        // Clears the line of the slowed call, so the checks below count from zero. The scan in
        // cleanup() then sees only what was logged after this point.
        m_log->clear();
        clock.restart();
        // The path contains the pattern too, but the answer is a 500. The failure must come
        // through without the slow-down line and with its usual log line.
        QVERIFY_THROWS_EXCEPTION(HttpError, resttest::run(status(client, "/slow/payload-fail")));
        QVERIFY(m_log->matching("Запрос замедлен!").empty());
        QCOMPARE(m_log->matching("Request <= [GET").size(), std::size_t(1));

        QCOMPARE(resttest::run(status(client, "/other")), 200);
        QVERIFY(m_log->matching("Запрос замедлен!").empty());

        // The same client is used again, so the test also shows that the patterns are looked up
        // per request and not fixed when the client is built.
        slow->clear();
        QCOMPARE(resttest::run(status(client, "/slow/payload")), 200);
        QVERIFY(m_log->matching("Запрос замедлен!").empty());
    }

    // The answer came: a body of the wrong shape is an internal error, not "no connection".
    void wrongShapeIsAnUnknownError_data() {
        QTest::addColumn<QString>("which");
        QTest::newRow("list instead of object") << "list";
        QTest::newRow("missing required key") << "missing";
        QTest::newRow("port as a number") << "number";
    }
    void wrongShapeIsAnUnknownError() {
        QFETCH(QString, which);
        auto client = HttpClientBuilder::instanceClient({}, {}, LogMode::Compact,
                                                        options(m_backend->baseUrl()));
        Request<std::string> request(fetchBroker(client, which.toStdString()));
        const auto d = resttest::run(request.send());
        QVERIFY(!d.networkError);
        QVERIFY(d.unhandledError);
        // The type of the original exception must survive the pipeline. That separates a body of
        // the wrong shape from a lost connection, which would fill networkError and show the
        // connection alert.
        QVERIFY(d.unhandledError->is<JsonFormatError>());
        QCOMPARE(m_alerts->titles(),
                 std::vector<std::string>{shownText(AppTranslates::errorUnknown)});

        // The same client then reads a correct answer, so the failures above come from the body's
        // shape and not from the reader or the connection.
        Request<std::string> good(fetchBroker(client, "good"));
        QCOMPARE(resttest::run(good.send()).response.value_or(""), std::string("5672"));
    }

    void timeoutAndRefusalAreNetworkErrors() {
        RawServer silent(RawServer::Mode::Silent);
        HttpClientOptions quick = options(silent.baseUrl());
        // The silent server accepts the connection and the small request can be sent, so of the
        // three limits it is the receive limit that runs out. That is why ReceiveTimeout is
        // expected below.
        quick.connectTimeout = quick.sendTimeout = quick.receiveTimeout =
            std::chrono::milliseconds(300);
        auto client = HttpClientBuilder::instanceClient({}, {}, LogMode::Compact, quick);

        QElapsedTimer clock;
        clock.start();
        Request<int> late(status(client, "/never"));
        const auto d = resttest::run(late.send());
        QVERIFY(clock.elapsed() < 20000);  // the 30 s defaults were not used
        QVERIFY(d.networkError);
        QCOMPARE(d.networkError->as<HttpError>()->type(), HttpErrorType::ReceiveTimeout);
        // Checked before the second request is made, because the titles pile up in the presenter
        // during the whole test.
        QCOMPARE(m_alerts->titles(),
                 std::vector<std::string>{shownText(AppTranslates::errorConnection)});
        QCOMPARE(m_log->matching("Exception [HttpError] [HttpError [receive timeout]").size(),
                 std::size_t(1));

        // A port nobody listens on.
        quint16 closedPort = 0;
        {
            // The probe finds a free port and closes it at the end of the block. It must be closed
            // before the client connects; otherwise the connection would be accepted and end in a
            // receive timeout.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            closedPort = probe.serverPort();
        }
        HttpClientOptions refusedOptions = quick;
        refusedOptions.baseUrl = "http://127.0.0.1:" + std::to_string(closedPort);
        auto refusedClient =
            HttpClientBuilder::instanceClient({}, {}, LogMode::Compact, refusedOptions);
        clock.restart();
        Request<int> refused(status(refusedClient, "/x"));
        const auto r = resttest::run(refused.send());
        QVERIFY(clock.elapsed() < 20000);  // the 30 s defaults were not used
        QVERIFY(r.networkError);
        QCOMPARE(r.networkError->as<HttpError>()->type(), HttpErrorType::ConnectionError);
        QVERIFY(!m_reporter->errors.empty());
    }

    // Every call has a size limit checked while the answer arrives and a whole-call limit that
    // progress does not re-arm: an answer that drips, never ends or announces too much ends
    // in a clear error within the limit, without being read whole.
    void endlessAnswersFailWithinTheLimits_data() {
        // The enums travel as int because a test data column needs a type known to Qt's meta type
        // system, and int is known without any registration.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("totalMs");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::newRow("one byte a second")
            << int(EndlessServer::Mode::Drip) << 2500 << int(HttpErrorType::ReceiveTimeout)
            << "The request did not finish within 2500 ms and was aborted.";
        QTest::newRow("never ends")
            << int(EndlessServer::Mode::Endless) << 60000 << int(HttpErrorType::ResponseTooLarge)
            << "The answer was longer than the 1048576 bytes allowed; the download was aborted.";
        QTest::newRow("announces 10 GiB")
            << int(EndlessServer::Mode::Huge) << 60000 << int(HttpErrorType::ResponseTooLarge)
            << "The answer announced 10737418240 bytes, more than the 1048576 bytes allowed; "
               "the download was aborted.";
    }
    void endlessAnswersFailWithinTheLimits() {
        QFETCH(int, mode);
        QFETCH(int, totalMs);
        QFETCH(int, type);
        QFETCH(QString, message);
        EndlessServer endless(static_cast<EndlessServer::Mode>(mode));
        auto client =
            HttpClientBuilder::instanceClient({}, {}, LogMode::Compact, options(endless.baseUrl()));
        RequestOptions request = client->newRequest("GET", "/picture.png");
        request.rawBody = true;
        // 1024 * 1024 = 1048576, the number the expected messages quote. A change here has to be
        // repeated in the data rows.
        request.maxBodyBytes = 1024 * 1024;
        request.totalTimeout = std::chrono::milliseconds(totalMs);
        QElapsedTimer clock;
        clock.start();
        try {
            resttest::run(client->fetch(std::move(request)), std::chrono::milliseconds(15000));
            QFAIL("no error");
        } catch (const HttpError& e) {
            QCOMPARE(int(e.type()), type);
            QCOMPARE(QString::fromStdString(e.message()), message);
            // The head with status 200 did arrive, but an answer that was cut off must not be
            // handed out as a response.
            QVERIFY(!e.hasResponse());
        }
        // The drip must not end early; the 50 ms allow for timer inaccuracy. The other rows may
        // stop as soon as the size is known to be too large.
        if (mode == int(EndlessServer::Mode::Drip)) QVERIFY(clock.elapsed() >= totalMs - 50);
        // For 2500 ms this gives 2500 + 5000 = 7500 ms. For 60000 ms the minimum caps it at 10000
        // + 5000 = 15000 ms, the same as the wait given to resttest::run().
        QVERIFY(clock.elapsed() < std::min(totalMs, 10000) + 5000);
        // The answer was cut off, not read on: far less than it would have sent went out.
        QVERIFY2(endless.written < 32 * 1024 * 1024, qPrintable(QString::number(endless.written)));
        // The first 40 characters are enough to recognise the message, even where the log shortens
        // it. For the drip row that is "The request did not finish within 2500 m".
        QCOMPARE(m_log->matching(message.left(40).toStdString()).size(), std::size_t(1));
    }

    // The limits apply to each kind of download with its own size; a body right at the limit
    // still arrives.
    void bodyAtTheLimitArrives() {
        auto client = HttpClientBuilder::instanceClient({}, {}, LogMode::Compact, options({}));
        const QUrl address(QString::fromStdString(m_backend->baseUrl() + "/files/picture.png"));
        // The picture is 9 bytes long, so 9 is the exact limit and 8 is one too few. The pair pins
        // the comparison: the limit itself is allowed, and only a longer body fails.
        QCOMPARE(resttest::run(client->download(address, {}, 9)).body.size(), 9);
        try {
            resttest::run(client->download(address, {}, 8));
            QFAIL("no error");
        } catch (const HttpError& e) {
            QCOMPARE(e.type(), HttpErrorType::ResponseTooLarge);
        }
    }

    void chainRunsInListOrder() {
        QStringList seen;
        auto first = std::make_shared<Recorder>("A", &seen);
        auto second = std::make_shared<Recorder>("B", &seen);
        // Built directly and not through the builder, so the test adds just these two interceptors
        // itself. The list seen is declared first, because both recorders point to it.
        auto client = std::make_shared<HttpClient>(options(m_backend->baseUrl()));
        client->addInterceptor(first);
        client->addInterceptor(second);

        QCOMPARE(resttest::run(status(client, "/other")), 200);
        // Responses pass through the list in the same direction as requests, A before B, and not
        // in reverse as in a nested chain.
        QCOMPARE(seen, (QStringList{"A.request", "B.request", "A.response", "B.response"}));
        QCOMPARE(m_reporter->breadcrumbs.size(), std::size_t(1));
        QCOMPARE(m_reporter->breadcrumbs[0].statusCode.value_or(0), 200);
        QCOMPARE(m_reporter->breadcrumbs[0].method, std::string("GET"));

        // B turns the response into an error; A passes it on, B resolves it.
        seen.clear();
        // The rejected response starts the error steps from the head of the list. That is why A,
        // whose response step had already passed, sees the error before B resolves it into the
        // 299.
        second->rejectResponse = true;
        second->resolveError = true;
        QCOMPARE(resttest::run(status(client, "/other")), 299);
        QCOMPARE(seen, (QStringList{"A.request", "B.request", "A.response", "B.response", "A.error",
                                    "B.error"}));

        // A throwing request step becomes an error that the error steps see; nothing is sent.
        seen.clear();
        second->resolveError = false;
        // The throw stops the request steps at once, so B.request is missing from the list. B
        // still rejects responses at this point, but without a call there is no response to
        // reject.
        first->throwOnRequest = true;
        QVERIFY_THROWS_EXCEPTION(HttpError, resttest::run(status(client, "/other")));
        QCOMPARE(seen, (QStringList{"A.request", "A.error", "B.error"}));
    }

    void unsafeAddressIsNeverSent() {
        auto client = HttpClientBuilder::instanceClient({}, {}, LogMode::Compact,
                                                        options(m_backend->baseUrl()));
        // The codes are plain dots, encoded dots and encoded slashes. Decoded, the last one is
        // "a/../../slow/payload", which behind the payload prefix would resolve to
        // "/api/v1/slow/payload", outside the intended path.
        for (const std::string code : {"..", "%2E%2E", "a%2F..%2F..%2Fslow%2Fpayload"}) {
            Request<std::string> request(fetchTerminal(client, code));
            const auto d = resttest::run(request.send());
            // The refusal shows up as a network error, just like a failed connection, although no
            // connection is involved.
            QVERIFY(d.networkError);
        }
        QVERIFY(m_backend->payloadAuthorizations().isEmpty());
    }
};

// Provides a main() with a QCoreApplication, so the event loop that clients and fake servers share
// exists without a display. The .moc include that follows is needed because the Q_OBJECT class is
// defined in a .cpp.
QTEST_GUILESS_MAIN(RestIntegrationTest)
#include "restintegrationtest.moc"
