// The scripted POS on the private test broker, seen from a display's place: it waits until the
// display's exchange exists, plays the scenario onto it in order, and after the display comes
// back from a lost connection sends it the current context again.

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include "app/models/AppContext.h"
#include "pos-sim/PosPublisher.h"
#include "pos-sim/ScenarioPlayer.h"
#include "support/amqp/AmqpClient.h"
#include "testsupport/Broker.h"
#include "testsupport/JsonCompare.h"
#include "testsupport/PosSimHarness.h"

using namespace vitrel;
using support::amqp::AmqpClient;
using support::amqp::ExchangeDeclaration;
using support::amqp::QueueDeclaration;
using support::format::Json;
using tests::HttpAnswer;
using tests::PosSimHarness;
using testsupport::brokerSettings;
using testsupport::hasBroker;
using testsupport::run;
using tools::possim::SimSettings;

namespace {

/// What the display does on every connection: its own exchange, a private queue bound to it,
/// a consumer. Messages are collected in arrival order.
class FakeDisplay : public QObject {
public:
    // The class declares no signals or slots, so it does without Q_OBJECT. It is a QObject only to
    // serve as the context of the message connection, which ends when the display is destroyed.
    explicit FakeDisplay(QString terminalId) : id(std::move(terminalId)) {}

    // Can be called again after drop(), as each call builds a new client. The collected messages
    // are kept across calls, so a test that counts from zero after a reconnect has to clear them
    // itself.
    void listen() {
        client = std::make_unique<AmqpClient>(brokerSettings());
        // Connected before the consumer starts, so that the first message delivered finds a
        // handler.
        QObject::connect(client.get(), &AmqpClient::message, this, [this](const QByteArray& body) {
            messages.push_back(Json::parse(body.toStdString()));
        });
        const int channel = run(client->connect());
        // One name serves as exchange, binding key and routing key. For the id "d-1" it is
        // "d-1-vitrel-app".
        const std::string name = (id + QStringLiteral("-vitrel-app")).toStdString();
        run(client->declareExchange(
            channel, ExchangeDeclaration{name, "direct", {.durable = true, .autoDelete = true}}));
        // Exclusive ties the queue to this connection. The name returned here is the one to bind
        // and consume from.
        const std::string queue =
            run(client->declareQueue(channel, QueueDeclaration{"", {.exclusive = true}}));
        // A direct exchange hands over a message only when its routing key equals the binding key,
        // so the simulator has to publish with the exchange name as the key.
        run(client->bind(channel, queue, name, name));
        run(client->consume(channel, queue));
    }

    /// Closing the connection drops the private queue, and with it the auto-deleted exchange.
    void drop() {
        run(client->close());
        client.reset();
    }

    QString id;
    std::unique_ptr<AmqpClient> client;
    std::vector<Json> messages;
};

// With once set, the scenario is not repeated, so the tests can count on exactly one message for
// each step.
SimSettings brokerSim(const QString& scenarioFile) {
    SimSettings settings = tests::simOnBroker(brokerSettings());
    settings.scenarioFile = scenarioFile;
    settings.once = true;
    return settings;
}

// The delays run after a step: the third step is out about 100 + 300 = 400 ms after the first. Its
// own 600000 ms then keep the order on as the current context for the rest of the test.
QString writeScenario(const QTemporaryDir& dir) {
    QString path = dir.filePath(QStringLiteral("scenario.json"));
    // The local QFile is closed when the function returns, so the content is on disk before the
    // harness reads the path.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(R"({"name": "short", "steps": [
        {"title": "pin", "delay_ms": 100, "config": {"settings_pin": "4321"}},
        {"title": "idle", "delay_ms": 300,
         "context": {"greetingPromoImages": ["{images}/a.png"], "orderOpened": false}},
        {"title": "order", "delay_ms": 600000,
         "patch": {"orderOpened": true, "order": {"number": 12, "orderItems": [
             {"primary": {"name": "Квас", "quantity": 1, "price": 150}}]}}}
    ]})");
    return path;
}

// Registers the display over HTTP with a fresh login. It declares nothing on the broker, which
// lets a test choose when the exchange appears.
bool connectDisplay(PosSimHarness& harness, const QString& id) {
    const QByteArray token = harness.token(harness.sim->settings().password);
    const HttpAnswer answer = harness.send(
        "PUT", QStringLiteral("/api/v1/terminals/%1/components/vitrel-app/connect").arg(id),
        R"({"attributes":[{"key":"Device.os","value":"windows"}]})", PosSimHarness::bearer(token));
    return answer.status == 200;
}

// Works for task messages, which carry the method inside "data". A configuration update has none
// there and gives the fallback.
std::string taskMethod(const Json& message) {
    return message.at("data").value("method", std::string());
}

}  // namespace

class PosSimAmqpTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this before each test function, and a skip here also skips the function that
    // would follow.
    void init() {
        if (!hasBroker()) QSKIP("no test broker in the environment (run through ctest)");
    }

    void scenarioReachesTheDisplayInOrder();
    void displayBackFromALostConnectionGetsTheCurrentContext();
};

void PosSimAmqpTest::scenarioReachesTheDisplayInOrder() {
    QTemporaryDir dir;
    // The folder is declared before the harness and so outlives it, which keeps the scenario file
    // in place while the simulator runs.
    PosSimHarness harness(brokerSim(writeScenario(dir)));
    QVERIFY2(!harness.error, qPrintable(harness.error.value_or(QString())));
    // A random id gives each run its own exchange name, so leftovers of another run on the same
    // broker can't be mistaken for this display's.
    FakeDisplay display(QUuid::createUuid().toString(QUuid::WithoutBraces));

    // The display registers first and declares its exchange afterwards, as the real one does;
    // nothing may be published before the exchange exists.
    QVERIFY(connectDisplay(harness, display.id));
    // Once started, the scenario would still be in its last, ten-minute step after 1.5 seconds, so
    // a player that isn't running really has not started.
    QTest::qWait(1500);  // the scenario may not start meanwhile
    QVERIFY(!harness.sim->player()->isRunning());
    display.listen();

    QTRY_COMPARE_WITH_TIMEOUT(display.messages.size(), std::size_t(3), 10000);
    // The references into the vector hold only until another message arrives, as push_back may
    // move the elements. They are not used after the raw message is sent below.
    const Json& config = display.messages[0];
    QCOMPARE_JSON(
        config,
        Json::parse(
            QStringLiteral(
                R"({"method":"update_config","data":{"terminal_id":"%1","key":"vitrel-app","data":{"settings_pin":"4321"}}})")
                .arg(display.id)
                .toStdString()));
    std::string previousCreatedAt;
    for (std::size_t i = 1; i < 3; ++i) {
        const Json& task = display.messages[i];
        QCOMPARE_JSON(task.at("method"), "create_task");
        QCOMPARE_JSON(task.at("data").at("terminal_id"), display.id.toStdString());
        QCOMPARE_JSON(task.at("data").at("component_key"), "vitrel-app");
        QCOMPARE(taskMethod(task), std::string("gs_update_context"));
        const auto context = app::models::AppContext::fromJson(task.at("data").at("payload"));
        // The scenario file names no terminal, so the simulator must have put the id of the POS
        // into the payload. The id in "data" above is the display's.
        QCOMPARE(QString::fromStdString(context.terminalId().value_or("")),
                 harness.sim->settings().posTerminalId);
        const std::string createdAt = task.at("data").at("created_at").get<std::string>();
        // Compared as text, which follows time as long as the stamps share one format and zone.
        // Equal stamps are allowed.
        QVERIFY(createdAt >= previousCreatedAt);
        previousCreatedAt = createdAt;
    }
    const auto idle =
        app::models::AppContext::fromJson(display.messages[1].at("data").at("payload"));
    QCOMPARE(idle.greetingPromoImages().front(), harness.url("/images/a.png").toStdString());
    const auto order =
        app::models::AppContext::fromJson(display.messages[2].at("data").at("payload"));
    QCOMPARE(order.order()->orderItems().size(), std::size_t(1));

    // Test messages go out exactly as given; unknown displays are refused.
    const QByteArray raw = R"({"method":"something_else","data":{}})";
    QCOMPARE(harness.send("POST", "/__pos/publish?terminal_id=" + display.id, raw).status, 202);
    QTRY_COMPARE_WITH_TIMEOUT(display.messages.size(), std::size_t(4), 5000);
    QCOMPARE_JSON(display.messages[3], Json::parse(raw.toStdString()));
    QCOMPARE(harness.send("POST", "/__pos/publish?terminal_id=nobody", raw).status, 404);
    display.drop();
}

void PosSimAmqpTest::displayBackFromALostConnectionGetsTheCurrentContext() {
    QTemporaryDir dir;
    PosSimHarness harness(brokerSim(writeScenario(dir)));
    QVERIFY(!harness.error);
    FakeDisplay display(QUuid::createUuid().toString(QUuid::WithoutBraces));
    QVERIFY(connectDisplay(harness, display.id));
    display.listen();
    QTRY_COMPARE_WITH_TIMEOUT(display.messages.size(), std::size_t(3), 10000);
    // A copy, since the vector is cleared before the comparison at the end.
    const Json current = display.messages[2].at("data").at("payload");

    display.drop();
    display.messages.clear();
    // The next publish finds the exchange gone; the simulator waits for it again.
    QCOMPARE(harness.send("POST", "/__pos/publish?terminal_id=" + display.id, "{}").status, 202);
    // A failed publish is noticed only after the request was answered: the first one still gets
    // 202, and once the publisher has marked the display as not ready the next gets 409.
    QTRY_VERIFY_WITH_TIMEOUT(!harness.sim->publisher()->isReady(display.id), 5000);
    QCOMPARE(harness.send("POST", "/__pos/publish?terminal_id=" + display.id, "{}").status, 409);

    display.listen();
    QTRY_COMPARE_WITH_TIMEOUT(display.messages.size(), std::size_t(1), 10000);
    QCOMPARE(taskMethod(display.messages[0]), std::string("gs_update_context"));
    // Only the payload is compared. The task around it may carry a new id and time.
    QCOMPARE_JSON(display.messages[0].at("data").at("payload"), current);
    display.drop();
}

QTEST_MAIN(PosSimAmqpTest)
#include "possimamqptest.moc"
