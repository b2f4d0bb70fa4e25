// The simulator's HTTP side as the display meets it: the pairing road with the display's own
// readers, the refusals, the configuration backend, the error-report sink and the image server.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include "testsupport/JsonCompare.h"

#include "app/models/AppContext.h"
#include "app/models/backend/AuthData.h"
#include "app/models/backend/ConnectResponse.h"
#include "app/models/backend/RootPayload.h"
#include "app/models/backend/TaskResponse.h"
#include "pos-sim/BackendServices.h"
#include "pos-sim/ScenarioPlayer.h"
#include "testsupport/PosSimHarness.h"

using namespace vitrel;
using support::format::Json;
using tests::HttpAnswer;
using tests::PosSimHarness;
using tools::possim::SimSettings;

namespace {

// One fixed id for the tests that need no broker. Each test starts its own simulator, so sharing
// it carries no state over.
const QString kDisplay = QStringLiteral("0b7e2f4a-9c13-4d6e-8a5f-3e2d1c0b9a87");

// Settings for a simulator without a broker. The password and the code hold characters that must
// be encoded on the way: "s3cret pass&word" travels as s3cret+pass%26word in a form, and "7 31/9"
// as 7%2031%2F9 in a path. The broker values differ from each other, so a mix-up in the connect
// reply shows.
SimSettings httpOnly() {
    SimSettings settings;
    settings.amqpEnabled = false;
    settings.password = QStringLiteral("s3cret pass&word");
    settings.code = QStringLiteral("7 31/9");
    settings.amqpHost = QStringLiteral("broker.local");
    settings.amqpPort = QStringLiteral("5673");
    settings.amqpUser = QStringLiteral("display");
    settings.amqpPassword = QStringLiteral("broker-pass");
    settings.amqpVhost = QStringLiteral("pos");
    return settings;
}

// The order matters: the pairing test looks up the device name as the second attribute. Its
// Cyrillic value also shows whether UTF-8 text survives the round trip.
QByteArray connectBody() {
    return R"({"attributes":[{"key":"Device.os","value":"windows"},{"key":"Device.name","value":"Зал 1"}]})";
}

QByteArray subscribeBody(const QString& display) {
    // In a braced Json list, pairs that start with a text become an object, so the payload below
    // is an object with three keys and not a list of lists.
    return QByteArray::fromStdString(Json{{"method", "vitrel_subscribe"},
                                          {"relative_expiration", 60},
                                          {"payload",
                                           {{"terminal_id", display.toStdString()},
                                            {"device_name", "Зал 1"},
                                            {"component_key", "vitrel-app"}}}}
                                         .dump());
}

// A task is addressed to the POS terminal and its component. The display that sends it is named
// only in the body, by subscribeBody().
QString tasksPath(const SimSettings& s) {
    return QStringLiteral("/api/v1/terminals/%1/components/%2/tasks?sync=true")
        .arg(s.posTerminalId, s.componentName);
}

// Here the path carries the display's own id, unlike tasksPath(). The id goes in unencoded, which
// suits kDisplay with its hex digits and hyphens.
QString connectPath(const QString& display) {
    return QStringLiteral("/api/v1/terminals/%1/components/vitrel-app/connect").arg(display);
}

}  // namespace

class PosSimHttpTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pairingRoadGivesWhatTheDisplayReads();
    void refusals_data();
    void refusals();
    void expiredTokenIsRefused();
    void configBackendNeedsItsKey();
    void envelopeSinkKeepsWhatItGets();
    void imageServerStaysInItsFolder();
};

void PosSimHttpTest::pairingRoadGivesWhatTheDisplayReads() {
    const SimSettings settings = httpOnly();
    PosSimHarness harness(settings);
    QVERIFY2(!harness.error, qPrintable(harness.error.value_or(QString())));

    // In a form body a plus stands for a space and %26 for the ampersand. A bare ampersand would
    // end the password field after "pass".
    HttpAnswer answer = harness.send("POST", "/realms/master/protocol/openid-connect/token",
                                     "grant_type=password&client_id=services-cli&username=vitrel-"
                                     "app&password=s3cret+pass%26word",
                                     {{"Content-Type", "application/x-www-form-urlencoded"}});
    QCOMPARE(answer.status, 200);
    const auto auth = app::models::AuthData::fromJson(answer.json());
    // httpOnly() leaves the token lifetime alone, so 300 seconds is the default.
    QCOMPARE(auth.expiresIn(), std::int64_t(300));
    const QByteArray token = QByteArray::fromStdString(auth.accessToken());
    const auto bearer = PosSimHarness::bearer(token);

    // The code as entered, with a space and a slash in it.
    answer = harness.send("GET", "/api/v1/payload/7%2031%2F9", {}, bearer);
    QCOMPARE(answer.status, 200);
    // This reply is where a display learns the POS terminal and component that tasksPath() needs
    // afterwards. The code is the only thing the guest's side has to know beforehand.
    const auto payload = app::models::RootPayload::fromJson(answer.json());
    QCOMPARE(QString::fromStdString(payload.terminalId()), settings.posTerminalId);
    QCOMPARE(QString::fromStdString(payload.componentName()), settings.componentName);
    QCOMPARE(payload.restaurantName(), std::string("Щи да каша"));

    answer = harness.send("PUT", connectPath(kDisplay), connectBody(), bearer);
    QCOMPARE(answer.status, 200);
    const Json connectJson = answer.json();
    // Checked on the raw JSON, since the model gives the port as text and would not show in which
    // form it was sent.
    QVERIFY(connectJson.at("rabbit_mq_config").at("port").is_string());
    const auto connect = app::models::ConnectResponse::fromJson(connectJson);
    QCOMPARE(connect.rabbitMqConfig().host(), std::string("broker.local"));
    QCOMPARE(connect.rabbitMqConfig().port(), std::string("5673"));
    QCOMPARE(connect.rabbitMqConfig().user(), std::string("display"));
    QCOMPARE(connect.rabbitMqConfig().password(), std::string("broker-pass"));
    QCOMPARE(connect.rabbitMqConfig().vhost(), std::string("pos"));
    // Neither value is set in httpOnly(), so both come from what the simulator offers without any
    // further setup.
    QCOMPARE(connect.config().data()->settingsPin(), std::optional<std::string>("2580"));
    QCOMPARE(connect.config().data()->sessionTimeoutMinutes(), std::optional<std::int64_t>(240));
    QCOMPARE(connect.attributes().size(), std::size_t(2));
    // The attributes come back in the order they were sent, so index 1 is the device name from
    // connectBody().
    QCOMPARE_JSON(connect.attributes()[1].at("value"), Json("Зал 1"));
    // Connecting hands over no waiting tasks. The first context reaches the display through the
    // subscription below.
    QVERIFY(connect.tasks().empty());

    // Connecting again keeps the display's id and number.
    const HttpAnswer again = harness.send("PUT", connectPath(kDisplay), connectBody(), bearer);
    QCOMPARE_JSON(again.json().at("id"), connectJson.at("id"));
    QCOMPARE_JSON(again.json().at("number"), connectJson.at("number"));

    // Without AMQP the scenario starts with the first connect; the subscription reply carries
    // the current context, addressed from the paired POS terminal.
    QVERIFY(harness.sim->player()->isRunning());
    // The player has no context until a step has set one, and a subscription sent before that
    // would have nothing to return. Hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(!harness.sim->player()->currentContext().is_null(), 5000);
    answer = harness.send("POST", tasksPath(settings), subscribeBody(kDisplay), bearer);
    QCOMPARE(answer.status, 200);
    const auto task = app::models::TaskResponse::fromJson(answer.json());
    QVERIFY(task.isSuccess());
    QCOMPARE(task.method(), std::string("vitrel_subscribe"));
    // The 60 is the value from subscribeBody(), returned unchanged.
    QCOMPARE(task.relativeExpiration(), std::int64_t(60));
    // Must stay before the next line, which dereferences the optional. QVERIFY leaves the function
    // on failure.
    QVERIFY(task.result().has_value());
    const auto context = app::models::AppContext::fromJson(*task.result());
    QCOMPARE(QString::fromStdString(context.terminalId().value_or("")), settings.posTerminalId);
    QVERIFY(!context.greetingPromoImages().empty());
    // The address must lead back to this very harness, whose port is known only at run time, so
    // the scenario can't hold it as fixed text.
    QVERIFY(QString::fromStdString(context.greetingPromoImages().front())
                .startsWith(harness.url("/images/")));
    // Text that doesn't parse as an ISO date gives an invalid QDateTime, so this checks the format
    // without fixing the time.
    QVERIFY(QDateTime::fromString(QString::fromStdString(task.createdAt()), Qt::ISODateWithMs)
                .isValid());
    // The entry is found by the display's id, which the task request carries in its payload and
    // not in its path.
    QVERIFY(harness.sim->backend().displays().at(kDisplay).subscribedAt.has_value());

    // Another task method is answered as a failed task whose result names the reason.
    answer = harness.send("POST", tasksPath(settings),
                          R"({"method":"reboot","relative_expiration":5,"payload":{}})", bearer);
    const auto failed = app::models::TaskResponse::fromJson(answer.json());
    QVERIFY(!failed.isSuccess());
    QVERIFY(failed.result()->at("message").is_string());
}

// Each row is one request and the answer it must get. The login rows look for the reason under
// "error", the name OAuth uses, and the other rows under "error_code". Rows differ from a good
// request in one point where possible, so that the reason given can only belong to that point.
void PosSimHttpTest::refusals_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("errorKey");
    QTest::addColumn<QString>("errorValue");

    // Used only to build the paths. refusals() starts its simulator from a second httpOnly(), so
    // the helper has to return the same values on each call.
    const SimSettings s = httpOnly();
    const QString token = QStringLiteral("/realms/master/protocol/openid-connect/token");
    // Stops right after the equals sign, so that a row can add the password it wants.
    const QByteArray form =
        "grant_type=password&client_id=services-cli&username=vitrel-app&password=";
    // The password sent is the beginning of the right one, so a comparison that stops at the
    // shorter text would let it through.
    QTest::newRow("wrong password")
        << QByteArray("POST") << token << form + "s3cret" << false << 401 << "error"
        << "invalid_grant";
    QTest::newRow("wrong user")
        << QByteArray("POST") << token
        << QByteArray(
               "grant_type=password&client_id=services-cli&username=x&password=s3cret+pass%26word")
        << false << 401 << "error"
        << "invalid_grant";
    // User and password are right here, which leaves the client id as the only cause. It has its
    // own error name, apart from that of a wrong password.
    QTest::newRow("wrong client")
        << QByteArray("POST") << token
        << QByteArray(
               "grant_type=password&client_id=cli&username=vitrel-app&password=s3cret+pass%26word")
        << false << 401 << "error"
        << "invalid_client";
    // An unsupported way to log in is a bad request, 400, and not a failed login, 401.
    QTest::newRow("other grant") << QByteArray("POST") << token
                                 << QByteArray(
                                        "grant_type=client_credentials&client_id=services-cli")
                                 << false << 400 << "error"
                                 << "unsupported_grant_type";
    // The form has no password filled in, yet the answer is 404 and not 401, so the realm has to
    // be looked at before the login data.
    QTest::newRow("other realm") << QByteArray("POST")
                                 << QStringLiteral("/realms/other/protocol/openid-connect/token")
                                 << form << false << 404 << "error"
                                 << "Realm does not exist";
    // This is the configured code "7 31/9" without its space and slash. It must not match, as
    // codes are compared as entered.
    QTest::newRow("unknown code") << QByteArray("GET") << QStringLiteral("/api/v1/payload/7319")
                                  << QByteArray() << true << 404 << "error_code"
                                  << "payload_not_found";
    // The code is the right one, so the missing token alone decides. The refusal must not depend
    // on whether the code exists.
    QTest::newRow("payload without token")
        << QByteArray("GET") << QStringLiteral("/api/v1/payload/7%2031%2F9") << QByteArray()
        << false << 401 << "error_code"
        << "invalid_token";
    QTest::newRow("connect without token") << QByteArray("PUT") << connectPath(kDisplay)
                                           << connectBody() << false << 401 << "error_code"
                                           << "invalid_token";
    // Well-formed JSON of the wrong shape gets the same error as the truncated body in the next
    // row.
    QTest::newRow("connect, body not an object")
        << QByteArray("PUT") << connectPath(kDisplay) << QByteArray("[1,2]") << true << 400
        << "error_code"
        << "invalid_body";
    QTest::newRow("connect, truncated body")
        << QByteArray("PUT") << connectPath(kDisplay) << QByteArray(R"({"attributes":[{"key":)")
        << true << 400 << "error_code"
        << "invalid_body";
    // The body is an object with a proper list, so it passes the check for invalid_body and fails
    // on the attribute. Values have to be texts, as those in connectBody() are.
    QTest::newRow("connect, attribute value a number")
        << QByteArray("PUT") << connectPath(kDisplay)
        << QByteArray(R"({"attributes":[{"key":"a","value":1}]})") << true << 400 << "error_code"
        << "invalid_attributes";
    // %20 decodes to a space. The id becomes part of the exchange name, "<id>-vitrel-app", so it
    // is refused here, before anything is created on a broker.
    QTest::newRow("connect, display id unfit for an exchange name")
        << QByteArray("PUT")
        << QStringLiteral("/api/v1/terminals/a%20b/components/vitrel-app/connect") << connectBody()
        << true << 400 << "error_code"
        << "invalid_terminal_id";
    QTest::newRow("connect, other component")
        << QByteArray("PUT") << QStringLiteral("/api/v1/terminals/x/components/other/connect")
        << connectBody() << true << 404 << "error_code"
        << "component_not_found";
    // The path is known and only the method is wrong, which gives 405. A path the server doesn't
    // know gives 404, as in the last row.
    QTest::newRow("connect with GET")
        << QByteArray("GET") << connectPath(kDisplay) << QByteArray() << true << 405 << "error_code"
        << "method_not_allowed";
    // The body is a valid subscription and the component is right. Only the terminal in the path
    // differs from the paired one.
    QTest::newRow("task for another POS terminal")
        << QByteArray("POST")
        << QStringLiteral("/api/v1/terminals/other/components/%1/tasks?sync=true")
               .arg(s.componentName)
        << subscribeBody(kDisplay) << true << 404 << "error_code"
        << "terminal_not_found";
    QTest::newRow("task, method a number")
        << QByteArray("POST") << tasksPath(s) << QByteArray(R"({"method":1})") << true << 400
        << "error_code"
        << "invalid_task";
    // Sent without a token and still answered with 404, so the token is asked for only on paths
    // that exist.
    QTest::newRow("unknown path") << QByteArray("GET") << QStringLiteral("/api/v2/nothing")
                                  << QByteArray() << false << 404 << "error_code"
                                  << "not_found";
}

void PosSimHttpTest::refusals() {
    // The names and types must match the columns of refusals_data(), because QFETCH looks them up
    // at run time.
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(bool, withToken);
    QFETCH(int, status);
    QFETCH(QString, errorKey);
    QFETCH(QString, errorValue);

    // A new simulator for each row, so that the check for an empty display list at the end sees
    // the effect of this one request.
    PosSimHarness harness(httpOnly());
    QVERIFY(!harness.error);
    QList<QPair<QByteArray, QByteArray>> headers;
    if (withToken)
        headers = PosSimHarness::bearer(harness.token(QStringLiteral("s3cret pass&word")));
    // The login takes a form, so those rows need its content type. The other rows are sent without
    // one.
    if (path.contains(u"openid-connect"))
        headers.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
    const HttpAnswer answer = harness.send(method, path, body, headers);
    QCOMPARE(answer.status, status);
    const Json json = answer.json();
    // Comes before the lookup below, because value() throws on anything but an object. A missing
    // key gives the fallback, which matches no row.
    QVERIFY(json.is_object());
    QCOMPARE(QString::fromStdString(json.value(errorKey.toStdString(), std::string())), errorValue);
    // A refused request leaves no display behind, not even when the connect path itself was valid.
    QVERIFY(harness.sim->backend().displays().empty());
}

void PosSimHttpTest::expiredTokenIsRefused() {
    SimSettings settings = httpOnly();
    settings.tokenLifetimeSeconds = 60;
    PosSimHarness harness(settings);
    QDateTime now = QDateTime::currentDateTimeUtc();
    // The lambda holds a reference, so changing "now" moves the simulator's time without any
    // waiting. The clock has to be set before the login: issue time and later checks must come
    // from the same clock.
    harness.sim->backend().setClock([&now] { return now; });
    const auto bearer = PosSimHarness::bearer(harness.token(settings.password));

    // The token lives 60 seconds. It is still good after 59, and one second later, at exactly 60,
    // it is refused: the end of the lifetime is no longer part of it.
    now = now.addSecs(59);
    QCOMPARE(harness.send("GET", "/api/v1/payload/7%2031%2F9", {}, bearer).status, 200);
    now = now.addSecs(1);
    QCOMPARE(harness.send("GET", "/api/v1/payload/7%2031%2F9", {}, bearer).status, 401);
    // A new token works again: the display's renewal path.
    QCOMPARE(harness
                 .send("GET", "/api/v1/payload/7%2031%2F9", {},
                       PosSimHarness::bearer(harness.token(settings.password)))
                 .status,
             200);
}

void PosSimHttpTest::configBackendNeedsItsKey() {
    const SimSettings settings = httpOnly();
    PosSimHarness harness(settings);
    const QString path = QStringLiteral("/api/v01/config-app/%1/").arg(settings.configId);
    // The configuration backend has its own scheme and key. The bearer token of the other paths
    // plays no part here.
    const QByteArray key = "Api-Key " + settings.apiKey.toUtf8();

    const HttpAnswer answer = harness.send("GET", path, {}, {{"Authorization", key}});
    QCOMPARE(answer.status, 200);
    QFile shipped(tools::possim::PosSim::shippedBuildConfig());
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    // Compared byte for byte, so the file must go out as it lies on disk and not parsed and
    // written again.
    QCOMPARE(answer.body, shipped.readAll());
    QVERIFY(answer.json().at("general_config").is_object());

    // Three ways to fail: no header at all, the right key with one character too many, and another
    // scheme. The second one rules out a comparison by prefix.
    QCOMPARE(harness.send("GET", path).status, 401);
    QCOMPARE(harness.send("GET", path, {}, {{"Authorization", key + "x"}}).status, 401);
    QCOMPARE(harness.send("GET", path, {}, {{"Authorization", "Bearer x"}}).status, 401);
    // The key is right here, so an unknown configuration id gives 404 and not 401.
    QCOMPARE(harness.send("GET", "/api/v01/config-app/other/", {}, {{"Authorization", key}}).status,
             404);
}

void PosSimHttpTest::envelopeSinkKeepsWhatItGets() {
    PosSimHarness harness(httpOnly());
    // An envelope is a line with its header, then a header line and a payload for each item. The
    // length counts bytes and not characters: the payload has 34 characters, but the four Cyrillic
    // letters take two bytes each, which makes 38.
    const QByteArray envelope =
        "{\"event_id\":\"9ec79c33ec9942ab8353589fcb2e04dc\",\"dsn\":\"http://k@127.0.0.1/42\"}\n"
        "{\"type\":\"event\",\"length\":38}\n"
        "{\"message\":\"Сбой\",\"level\":\"error\"}\n";
    HttpAnswer answer = harness.send(
        "POST", "/api/42/envelope/", envelope,
        {{"Content-Type", "application/x-sentry-envelope"},
         {"X-Sentry-Auth", "Sentry sentry_version=7, sentry_key=k, sentry_client=vitrel/0.1"}});
    QCOMPARE(answer.status, 200);
    // The reply repeats the event_id from the envelope's header, which is how a sender can tell
    // its report arrived.
    QCOMPARE_JSON(answer.json().at("id"), Json("9ec79c33ec9942ab8353589fcb2e04dc"));
    // A DSN with a path prefix posts below it.
    QCOMPARE(harness
                 .send("POST", "/sentry/api/7/envelope/", "{}\n",
                       {{"Content-Type", "application/x-sentry-envelope"}})
                 .status,
             200);
    // Refused with 400 but kept all the same: the list below has three entries, the third being
    // this one.
    answer = harness.send("POST", "/api/42/envelope/", "not json\n",
                          {{"Content-Type", "application/x-sentry-envelope"}});
    QCOMPARE(answer.status, 400);

    answer = harness.send("GET", "/__sink/envelopes");
    QCOMPARE(answer.status, 200);
    const Json list = answer.json();
    QCOMPARE(list.size(), std::size_t(3));
    // The entries stand in order of arrival. The project is the number in front of "envelope" in
    // the path, for the second one too, where a prefix comes before it.
    QCOMPARE_JSON(list[0].at("project"), Json("42"));
    QCOMPARE_JSON(list[0].at("content_type"), Json("application/x-sentry-envelope"));
    // The key is masked in the list, while the other fields of the header are shown as sent.
    QCOMPARE_JSON(list[0].at("auth").at("sentry_key"), Json("***"));
    QCOMPARE_JSON(list[0].at("auth").at("sentry_client"), Json("vitrel/0.1"));
    // The items are stored parsed, header and payload apart, so the message can be read as a
    // field.
    QCOMPARE_JSON(list[0].at("items")[0].at("header").at("type"), Json("event"));
    QCOMPARE_JSON(list[0].at("items")[0].at("payload").at("message"), Json("Сбой"));
    QCOMPARE_JSON(list[1].at("project"), Json("7"));
    QCOMPARE_JSON(list[2].at("valid"), Json(false));
    // What could not be parsed is kept as raw text, down to its newline, so that a broken report
    // can still be looked at.
    QCOMPARE_JSON(list[2].at("raw"), Json("not json\n"));

    QCOMPARE(harness.send("DELETE", "/__sink/envelopes").status, 200);
    // An emptied list is still a list: the answer is [] and not null.
    QCOMPARE_JSON(harness.send("GET", "/__sink/envelopes").json(), Json::array());
}

void PosSimHttpTest::imageServerStaysInItsFolder() {
    QTemporaryDir outside;
    SimSettings settings = httpOnly();
    // The images folder lies inside the temporary one, so a file next to it really exists one
    // level up and the requests below have something to miss. The test doesn't create the folder:
    // the simulator has to, when it draws the pictures.
    settings.imagesDir = outside.filePath(QStringLiteral("images"));
    PosSimHarness harness(settings);
    QVERIFY(!harness.error);

    // Every picture the shipped scenario names was drawn and is served as a PNG.
    for (const Json& entry : harness.sim->player()->scenario().images()) {
        const QString file = QString::fromStdString(entry.at("file").get<std::string>());
        const HttpAnswer answer = harness.send("GET", "/images/" + file);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.contentType, QByteArray("image/png"));
        // The format is named, so bytes that are a readable picture of another kind would fail
        // here too.
        QVERIFY2(!QImage::fromData(answer.body, "PNG").isNull(), qPrintable(file));
    }

    // It carries the .png ending, so a check of the ending alone would not hold it back.
    QFile secret(outside.filePath(QStringLiteral("secret.png")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("not for the guest");
    secret.close();
    // The link has an ordinary name inside the folder, and only its target lies outside. It is
    // refused only if the server looks at where a file really is, as checking the requested name
    // can't tell.
    QVERIFY(QFile::link(secret.fileName(),
                        QDir(settings.imagesDir).filePath(QStringLiteral("link.png"))));
    // Covers the way up with an encoded and a plain slash, the link, a hidden name, a missing file
    // and the folder itself. All get the same 404, so the answer doesn't tell a refused file from
    // an absent one.
    for (const QString& path :
         {QStringLiteral("/images/..%2Fsecret.png"), QStringLiteral("/images/../secret.png"),
          QStringLiteral("/images/link.png"), QStringLiteral("/images/.hidden"),
          QStringLiteral("/images/missing.png"), QStringLiteral("/images/")}) {
        QCOMPARE(harness.send("GET", path).status, 404);
    }
}

QTEST_MAIN(PosSimHttpTest)
#include "possimhttptest.moc"
