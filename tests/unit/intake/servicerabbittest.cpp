// The message intake without a broker: every filtering step of onMessage with its log line, the
// old-message check, configuration updates, undecodable messages, and how a start fails when the
// broker cannot be reached.

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <cstdlib>
#include <ctime>

#include "IntakeTestSupport.h"
#include "app/models/backend/ConnectResponse.h"
#include "app/services/intake/ServiceAppContext.h"
#include "app/services/intake/ServiceRabbit.h"
#include "support/amqp/AmqpError.h"

using namespace intaketest;
using namespace std::chrono_literals;
using vitrel::app::models::ConnectResponse;
using vitrel::app::models::RabbitMQConfig;
using vitrel::app::services::ServiceAppContext;
using vitrel::app::services::ServiceRabbit;
using vitrel::app::services::ServiceRabbitTimings;
using vitrel::app::services::ServiceTerminals;

namespace {

// Matched as part of a log message, both in the filtering rows and in the configuration test, so
// this wording has to stay equal to what onMessage writes at Trace level.
constexpr const char* kMismatch = "Ignore message - mismatch terminalId or key";

// Gives ServiceTerminals a configuration to start from. The PIN "4321" is the baseline:
// filtering() expects to read it back after every row, and
// configUpdateChangesConfigurationNotContext replaces it with "2468" and the 10 minutes with 30.
ConnectResponse connectReply() {
    return ConnectResponse::fromJson(
        Json{{"id", "display-registration-1"},
             {"number", 12},
             {"rabbit_mq_config",
              {{"user", "u"},
               {"password", "p"},
               {"vhost", "/"},
               {"host", "127.0.0.1"},
               {"port", "5672"}}},
             {"config", {{"data", {{"session_timeout_minutes", 10}, {"settings_pin", "4321"}}}}},
             {"attributes", Json::array()},
             {"tasks", Json::array()}});
}

// Tests give each message its own greeting text, so this value tells which message set the current
// context. No context at all also yields nullopt, which is what a refused first message must leave
// behind.
std::optional<std::string> greeting(IntakeEnvironment& env) {
    const auto& context = env.get<ServiceAppContext>()->context();
    return context ? context->greetingText() : std::nullopt;
}

// Listening on port 0 lets the system pick a free port. The server is destroyed on return, so
// nothing listens there any more and a connection attempt is refused instead of reaching a real
// broker.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

}  // namespace

// Tests that need the services build their own IntakeEnvironment, so contexts, pairing and logs do
// not carry over between tests or data rows. The time zone set in initTestCase is the exception:
// it holds for the whole process.
class ServiceRabbitTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the first test. oldMessagesAreIgnored relies on the fixed
    // zone: its times without an offset are read as local time, so 13:00:00 on 2024-05-01 means
    // 10:00:00 UTC.
    void initTestCase() {
        qputenv("TZ", "Europe/Moscow");
        // Makes the C library take over the TZ value just set, before any test converts a local
        // time.
        tzset();
    }

    // One message on a display that is paired and holds a connect reply; what changed and which
    // line was written.
    void filtering_data() {
        // "kind" selects the body built in filtering(), and "line" is a part of the expected log
        // message. An empty "line" means that only the "Received" line may appear; "level" is then
        // not compared, so those rows pass 0. Each row must stream its values in the order of
        // these columns.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("paired");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("level");
        QTest::newRow("context update") << "accept" << true << true << "" << 0;
        QTest::newRow("other display")
            << "otherDisplay" << true << false << kMismatch << int(Level::Trace);
        QTest::newRow("other component")
            << "otherComponent" << true << false << kMismatch << int(Level::Trace);
        QTest::newRow("other method")
            << "otherMethod" << true << false << kMismatch << int(Level::Trace);
        // The message is addressed to this display, but its context names another POS terminal. In
        // the expected text messageTerminalId is the id from the context and payloadTerminalId is
        // the id from the stored pairing, as the "no pairing stored" row shows with its null.
        QTest::newRow("other POS terminal")
            << "otherPos" << true << false
            << "Ignore message from other terminal. messageTerminalId[pos-terminal-9] "
               "payloadTerminalId[pos-terminal-7]"
            << int(Level::Info);
        QTest::newRow("context without terminal id")
            << "noPosId" << true << false
            << "Ignore message from other terminal. messageTerminalId[null] "
               "payloadTerminalId[pos-terminal-7]"
            << int(Level::Info);
        // Same body as the accepted row; only the pairing is missing. A display without a pairing
        // must refuse the context, not take it from whichever terminal sent it.
        QTest::newRow("no pairing stored")
            << "accept" << false << false
            << "Ignore message from other terminal. messageTerminalId[pos-terminal-7] "
               "payloadTerminalId[null]"
            << int(Level::Info);
        // A task for this display with an unknown method is dropped without a log line of its own.
        // Its payload is still decoded first: the "other task method, bad payload" row below
        // expects an error for the same method.
        QTest::newRow("other task method") << "otherTask" << true << false << "" << 0;
        // Data of another method is never read: a number beyond a double in it changes nothing.
        QTest::newRow("other method, number beyond a double")
            << "otherMethodHugeNumber" << true << false << kMismatch << int(Level::Trace);
        // 1e400 is above the largest double, about 1.8e308. Inside a context that is a decode
        // error, while in the data of another method, as in the row above, it goes unnoticed.
        QTest::newRow("number beyond a double in a context")
            << "hugePrice" << true << false << "Failed decode payload [" << int(Level::Error);
        QTest::newRow("other task method, bad payload")
            << "otherTaskBadPayload" << true << false << "Failed decode payload ["
            << int(Level::Error);
        QTest::newRow("malformed JSON")
            << "malformed" << true << false << "Failed decode payload [" << int(Level::Error);
        QTest::newRow("not an object")
            << "array" << true << false << "Failed decode payload [" << int(Level::Error);
        QTest::newRow("invalid UTF-8")
            << "badUtf8" << true << false << "Failed decode payload [" << int(Level::Error);
        QTest::newRow("wrong type deep in payload")
            << "deepType" << true << false << "Failed decode payload [" << int(Level::Error);
        QTest::newRow("created_at not a date")
            << "badDate" << true << false << "Failed decode payload [" << int(Level::Error);
        // The body would set the PIN to "1111", so the PIN check that filtering() makes for every
        // row is what proves this update was not applied.
        QTest::newRow("config for other display")
            << "configOtherDisplay" << true << false << kMismatch << int(Level::Trace);
    }
    void filtering() {
        QFETCH(QString, kind);
        QFETCH(bool, paired);
        QFETCH(bool, accepted);
        QFETCH(QString, line);
        QFETCH(int, level);
        IntakeEnvironment env;
        if (paired) env.pair();
        // Set in every row, paired or not, so that an unwanted configuration change would show as
        // a PIN other than "4321".
        env.get<ServiceTerminals>()->setData(connectReply());
        const std::string own = env.terminalId();
        // A context that is well-formed JSON but holds a boolean where the price belongs, at
        // orderItems[0].primary.price. Two kinds send it as it is; "hugePrice" borrows its order
        // and swaps the price.
        Json deep = context("deep");
        deep["order"] = {
            {"orderItems", {{{"itemType", 1}, {"primary", {{"name", "Борщ"}, {"price", true}}}}}}};

        QByteArray body;
        if (kind == "accept") body = bytes(task(own, context("hello")));
        if (kind == "otherDisplay") body = bytes(task("another-display", context("hello")));
        if (kind == "otherComponent")
            body = bytes(
                task(own, context("hello"), std::nullopt, "gs_update_context", "vitrel-kiosk"));
        // Display id and component key both fit, so the method name is the only reason left to
        // ignore this message.
        if (kind == "otherMethod")
            body = bytes(Json{{"method", "ping"},
                              {"data", {{"terminal_id", own}, {"component_key", "vitrel-app"}}}});
        if (kind == "otherPos") body = bytes(task(own, context("hello", "pos-terminal-9")));
        // Written as text because a Json number could not hold these values. The data has no
        // terminal_id or component_key either, so the mismatch has to come from the method alone.
        if (kind == "otherMethodHugeNumber")
            body = "{\"method\":\"ping\",\"data\":{\"n\":[1e400,-2e999]}}";
        if (kind == "hugePrice") {
            Json withPrice = context("hello");
            withPrice["order"] = deep["order"];
            // The price first becomes a valid 7, so that the text can be edited after serialising:
            // "price":7 turns into "price":1e400. The check after it fails the row if the
            // serialiser ever writes the pair differently, for example with a blank after the
            // colon, and the replacement finds nothing.
            withPrice["order"]["orderItems"][0]["primary"]["price"] = 7;
            body = bytes(task(own, withPrice));
            body.replace("\"price\":7", "\"price\":1e400");
            QVERIFY(body.contains("1e400"));
        }
        if (kind == "noPosId") body = bytes(task(own, context("hello", std::nullopt)));
        if (kind == "otherTask")
            body = bytes(task(own, context("hello"), std::nullopt, "gs_other"));
        if (kind == "otherTaskBadPayload") body = bytes(task(own, deep, std::nullopt, "gs_other"));
        // Cut off right after the payload key, so the parser reaches the end of the input where a
        // value must follow.
        if (kind == "malformed") body = "{\"method\":\"create_task\",\"data\":{\"payload\":";
        if (kind == "array") body = "[]";
        // The braces and quotes are complete; only the encoding is wrong. Byte c3 opens a two-byte
        // UTF-8 sequence, and 28 is not a valid continuation byte.
        if (kind == "badUtf8")
            body =
                "{\"method\":\"create_task\",\"data\":{\"payload\":{\"greetingText\":\"\xc3\x28\"}}"
                "}";
        if (kind == "deepType") body = bytes(task(own, deep));
        // The context itself is valid. The day-first date alone must make the whole message
        // undecodable, rather than count as a message without a creation time.
        if (kind == "badDate") body = bytes(task(own, context("hello"), "31.12.2024 10:00"));
        if (kind == "configOtherDisplay")
            body = bytes(configUpdate("another-display", {{"settings_pin", "1111"}}));
        // Catches a row whose "kind" has no branch above; without it such a row would send an
        // empty body and test the wrong thing.
        QVERIFY(!body.isEmpty());

        // Pairing and setData may have logged, and the count of exactly one event below is only
        // meaningful for lines written by onMessage.
        env.logs->clear();
        env.get<ServiceRabbit>()->onMessage(body);

        // Checked straight after the call, with no event loop in between, so onMessage must have
        // set the context and posted the event by the time it returns.
        QCOMPARE(env.contextEvents, accepted ? 1 : 0);
        QCOMPARE(greeting(env), accepted ? std::optional<std::string>("hello") : std::nullopt);
        QCOMPARE(env.get<ServiceTerminals>()->getSettingsPin(), std::string("4321"));
        // Each body is announced, even one that cannot be decoded. The first 20 bytes are enough
        // to recognise it, and substr simply returns all of a shorter body such as "[]".
        QVERIFY2(!env.logs->matching("Received " + body.toStdString().substr(0, 20)).empty(),
                 env.logs->all().c_str());
        // Decode failures are the only outcome that also goes to the error reporter. Mismatches
        // and other terminals are normal traffic and must leave it empty.
        const bool failed = line.startsWith("Failed decode payload [");
        QCOMPARE(env.reporter->errors.size(), failed ? std::size_t(1) : std::size_t(0));
        if (line.isEmpty()) {
            // Nothing but the "Received" line.
            QCOMPARE(env.logs->events().size(), std::size_t(1));
            return;
        }
        const auto lines = env.logs->matching(line.toStdString());
        QVERIFY2(lines.size() == 1, env.logs->all().c_str());
        QCOMPARE(int(lines[0].level), level);
        if (failed) {
            // The failure line has to quote the start of the body and carry the parser's error, so
            // that a bad message can be identified from the log alone.
            QVERIFY(lines[0].message.find(body.left(10).toStdString()) != std::string::npos);
            QVERIFY(lines[0].error);
            QVERIFY(!env.reporter->errors[0].message.empty());
            QVERIFY(env.reporter->errors[0].stackTrace);
        }
        // The error must name the full path to the bad value, array index included, not merely say
        // that decoding failed.
        if (kind == "deepType") {
            QVERIFY2(lines[0].error->find("orderItems[0].primary.price") != std::string::npos,
                     lines[0].error->c_str());
        }
    }

    // A body over 16 MiB is dropped unread: one warning that names its size, never the body,
    // and the count grows; a body of exactly the limit is read as usual.
    void oversizedBodiesAreDroppedBeforeDecoding() {
        IntakeEnvironment env;
        env.pair();
        QByteArray body = bytes(task(env.terminalId(), context("hello")));
        // Pads with blanks to one byte over the limit: 16 * 1024 * 1024 + 1 = 16777217, the size
        // expected in the warning. The message is otherwise acceptable, so only its size can cause
        // the drop.
        body.append(QByteArray(ServiceRabbit::kMaxBodyBytes - body.size() + 1, ' '));
        env.logs->clear();
        env.get<ServiceRabbit>()->onMessage(body);
        QCOMPARE(env.contextEvents, 0);
        QCOMPARE(env.get<ServiceRabbit>()->oversizedDropped(), std::uint64_t(1));
        // One event in total means that not even the "Received" line is written, so the size check
        // has to come before that logging.
        QCOMPARE(env.logs->events().size(), std::size_t(1));
        const auto& line = env.logs->events().front();
        QCOMPARE(int(line.level), int(Level::Warning));
        QVERIFY2(line.message.find("Dropped a message of 16777217 bytes") != std::string::npos,
                 line.message.c_str());
        QVERIFY(line.message.find("hello") == std::string::npos);
        QVERIFY(env.reporter->errors.empty());

        body.chop(1);  // at the limit: JSON allows the trailing blanks
        env.get<ServiceRabbit>()->onMessage(body);
        QCOMPARE(env.contextEvents, 1);
        // The counter still stands at 1: the body of exactly the limit was taken and not counted.
        QCOMPARE(env.get<ServiceRabbit>()->oversizedDropped(), std::uint64_t(1));
    }

    void configUpdateChangesConfigurationNotContext() {
        IntakeEnvironment env;
        env.pair();
        env.get<ServiceTerminals>()->setData(connectReply());
        auto rabbit = env.get<ServiceRabbit>();
        // Puts a context in place first, so that the checks after the update can show it is still
        // "before" and that no second event was posted.
        rabbit->onMessage(bytes(task(env.terminalId(), context("before"))));
        QCOMPARE(env.contextEvents, 1);

        rabbit->onMessage(bytes(configUpdate(
            env.terminalId(), {{"session_timeout_minutes", 30}, {"settings_pin", "2468"}})));
        QCOMPARE(env.get<ServiceTerminals>()->getSettingsPin(), std::string("2468"));
        QCOMPARE(env.get<ServiceTerminals>()->data()->config().data()->sessionTimeoutMinutes(),
                 std::optional<std::int64_t>(30));
        QCOMPARE(env.contextEvents, 1);
        QCOMPARE(greeting(env), std::optional<std::string>("before"));
        // The PIN does not reach the log.
        QVERIFY2(env.logs->all().find("2468") == std::string::npos, env.logs->all().c_str());
        // Both messages were announced, so the PIN is absent from the log although the update that
        // carried it was logged.
        QCOMPARE(env.logs->matching("Received ").size(), std::size_t(2));

        // Another component's configuration changes nothing.
        rabbit->onMessage(
            bytes(configUpdate(env.terminalId(), {{"settings_pin", "1357"}}, "vitrel-kiosk")));
        QCOMPARE(env.get<ServiceTerminals>()->getSettingsPin(), std::string("2468"));
        // The display id is right in this update, so the component key alone makes it a mismatch.
        QCOMPARE(env.logs->matching(kMismatch).size(), std::size_t(1));
    }

    // A sequence of context updates, each with its creation time (empty: none) and whether it
    // is taken.
    void oldMessagesAreIgnored() {
        IntakeEnvironment env;
        env.pair();
        auto rabbit = env.get<ServiceRabbit>();
        struct Step {
            const char* createdAt;
            bool accepted;
        };
        // The order matters, as each step is compared with the time kept from the steps before it.
        // With local time three hours ahead of UTC, 12:59:59.999 is 09:59:59.999Z and is refused,
        // while 13:00:00 is 10:00:00Z and passes as equal. The step without a time clears the kept
        // one, which is why a message from 2020 can follow those from 2024.
        const Step steps[] = {
            {"2024-05-01T10:00:00.000Z", true},
            {"2024-05-01T10:00:00.000Z", true},   // equal times pass
            {"2024-05-01T09:59:59.999Z", false},  // one millisecond older
            {"2024-05-01T12:59:59.999", false},   // the same instant written as local time
            {"2024-05-01T13:00:00", true},        // local time equal to the last one
            {"2024-05-01T10:00:01+00:00", true},
            {"", true},  // no time: taken, and the next is not checked
            {"2020-01-01T00:00:00Z", true},
            {"2019-12-31T23:59:59Z", false},
        };
        int expectedEvents = 0;
        for (std::size_t i = 0; i < std::size(steps); ++i) {
            const Step& step = steps[i];
            const std::string label = "step " + std::to_string(i);
            // An empty text begins with its terminating zero, so it becomes nullopt and the task
            // is built without a creation time.
            const auto createdAt =
                *step.createdAt ? std::optional<std::string>(step.createdAt) : std::nullopt;
            env.logs->clear();
            rabbit->onMessage(bytes(task(env.terminalId(), context(label), createdAt)));
            if (step.accepted) ++expectedEvents;
            QVERIFY2(env.contextEvents == expectedEvents, label.c_str());
            // Labels differ from step to step, so the greeting equals the label exactly when this
            // step was taken; after a refusal an earlier label is still there.
            QCOMPARE(greeting(env) == label, step.accepted);
            QCOMPARE(env.logs->matching("Ignore old message.").size(),
                     std::size_t(step.accepted ? 0 : 1));
        }
        // The refused 2019 message must not move the kept time; otherwise a run of old messages
        // could lower the bar step by step.
        QCOMPARE(rabbit->lastCreatedAt()->toIsoString(), std::string("2020-01-01T00:00:00.000Z"));

        env.logs->clear();
        rabbit->onMessage(
            bytes(task(env.terminalId(), context("late"), "2019-06-01T03:00:00+03:00")));
        const auto line = env.logs->matching("Ignore old message.");
        QCOMPARE(line.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(line[0].message),
                 QString::fromStdString(std::string("[ServiceRabbit.onMessage] Ignore old message. "
                                                    "prevCreatedAt[2020-01-01T00:00:00.000Z] "
                                                    "newCreatedAt[2019-06-01T00:00:00.000Z]")));
        QCOMPARE(int(line[0].level), int(Level::Info));
    }

    // The old-message check never locks the display out for good: a creation time ahead of the
    // local clock counts only as now + 2 min, a new start of listening and a context from
    // another paired POS terminal start the check afresh; a stop alone keeps it.
    void oldMessageCheckStartsAfreshAndStaysNearTheLocalClock() {
        using namespace std::chrono;
        // Short intervals let the start against a closed port, further down, fail quickly.
        ServiceRabbitTimings timings;
        timings.attemptInterval = 10ms;
        timings.manager.reconnectDelay = 20ms;
        IntakeEnvironment env(timings);
        env.pair();
        system_clock::time_point local = sys_days{2024y / May / 1} + 10h;  // UTC
        // Built by hand because the test needs its own clock. "now" reads "local" by reference, so
        // changing that variable moves the service's time. Terminals, payloads and context are the
        // environment's own, which lets env.pair() and greeting(env) act on this instance too.
        ServiceRabbit rabbit({.terminals = env.get<ServiceTerminals>(),
                              .payloads = env.get<vitrel::app::services::ServicePayloads>(),
                              .context = env.get<ServiceAppContext>(),
                              .now = [&local] { return local; },
                              .resubscribe = {},
                              .brokerCaFile = {}},
                             timings);
        // Returns whether the message was taken. This works only while every call uses a new
        // label, since a repeated one would already match the current greeting.
        const auto send = [&](const std::string& label, const std::string& createdAt,
                              const std::string& pos = kPosTerminal) {
            rabbit.onMessage(bytes(task(env.terminalId(), context(label, pos), createdAt)));
            return greeting(env) == label;
        };

        // The POS clock is a day ahead, then corrected.
        QVERIFY(send("ahead", "2024-05-02T10:00:00Z"));
        // The message is 24 hours ahead of a local clock at 10:00, so the kept time is 10:00 + 2
        // min = 10:02. The corrected 10:01 is then still too old.
        QCOMPARE(rabbit.lastCreatedAt()->toIsoString(), std::string("2024-05-01T10:02:00.000Z"));
        QVERIFY(env.logs->matching("Context created ahead of the local clock").size() == 1);
        QVERIFY(!send("corrected, too early", "2024-05-01T10:01:00Z"));
        // The clock moves to 10:03, so the next message is later than the kept 10:02 and is not
        // ahead of local time.
        local += 3min;
        QVERIFY(send("corrected", "2024-05-01T10:03:00Z"));

        // A stop keeps the check; a start, even one that fails, begins it afresh.
        run(rabbit.stopListen());
        QVERIFY(!send("before the start", "2024-05-01T09:00:00Z"));
        const RabbitMQConfig closed("u", "p", "/", "127.0.0.1", std::to_string(closedPort()));
        // Nothing listens on the port, so the start has to fail. The same 09:00 that was refused
        // just before is then taken, which shows that the check is reset by the attempt and not by
        // a successful connection.
        QVERIFY(!failureText(rabbit.startListen(closed), 20s).empty());
        QVERIFY(send("after the start", "2024-05-01T09:00:00Z"));
        run(rabbit.stopListen());

        // Paired again with a POS terminal whose clock is behind.
        env.pair("pos-terminal-8");
        // 08:00 is older than the 09:00 kept from the previous terminal, yet it passes because the
        // pairing changed. The next line shows that the check restarted and was not switched off:
        // 07:59 is refused against 08:00.
        QVERIFY(send("other terminal", "2024-05-01T08:00:00Z", "pos-terminal-8"));
        QVERIFY(!send("other terminal, older", "2024-05-01T07:59:00Z", "pos-terminal-8"));
    }

    void portTextThatIsNotANumberMeans5672() {
        // settingsFor needs neither a service object nor a connection, so the mapping from the
        // reply to the connection settings is tested on its own.
        const auto settings = [](const char* port) {
            return ServiceRabbit::settingsFor(
                RabbitMQConfig("user", "secret", "/vh", "broker.local", port));
        };
        QCOMPARE(settings("15672").port, 15672);
        QCOMPARE(settings("abc").port, 5672);
        QCOMPARE(settings("").port, 5672);
        const auto s = settings("5673");
        QCOMPARE(s.host, std::string("broker.local"));
        QCOMPARE(s.vhost, std::string("/vh"));
        QCOMPARE(s.user, std::string("user"));
        QCOMPARE(s.password, std::string("secret"));
        QCOMPARE(s.connectionName, std::string("vitrel-app"));
        QCOMPARE(ServiceRabbit::exchangeName("abc"), std::string("abc-vitrel-app"));
    }

    // TLS on the AMQPS port, or as the reply's "tls" flag says; the flag is written back only
    // when the reply carried one.
    void tlsByPortOrFlag_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("written");  // the "tls" written back; empty: none
        // The part shared by all accounts; each row adds the port and, where needed, the flag.
        const QString base = R"("user":"u","password":"p","vhost":"/","host":"h")";
        QTest::newRow("5671") << "{" + base + R"(,"port":"5671"})" << true << "";
        QTest::newRow("5672") << "{" + base + R"(,"port":"5672"})" << false << "";
        QTest::newRow("flag on another port")
            << "{" + base + R"(,"port":"5673","tls":true})" << true << "true";
        QTest::newRow("flag off on 5671")
            << "{" + base + R"(,"port":"5671","tls":false})" << false << "false";
        // Text is accepted as a flag and normalised: "yes" switches TLS on and is written back as
        // the boolean true. The array in the next row cannot be read as a flag, so it counts as
        // absent and is not written back.
        QTest::newRow("flag as text")
            << "{" + base + R"(,"port":"5672","tls":"yes"})" << true << "true";
        QTest::newRow("unreadable flag: the port decides")
            << "{" + base + R"(,"port":"5671","tls":[1]})" << true << "";
    }
    void tlsByPortOrFlag() {
        QFETCH(QString, account);
        QFETCH(bool, tls);
        QFETCH(QString, written);
        const RabbitMQConfig config = RabbitMQConfig::fromJson(Json::parse(account.toStdString()));
        QCOMPARE(ServiceRabbit::settingsFor(config).tls, tls);
        const Json json = config.toJson();
        // dump() gives true or false without quotes for a boolean, so a flag written back as text
        // would fail here. A missing key gives a null QString, which compares equal to the empty
        // column.
        QCOMPARE(json.contains("tls") ? QString::fromStdString(json["tls"].dump()) : QString(),
                 written);
    }

    // An unreachable broker fails the start with the manager's first error; the error and the
    // disconnects are logged, and the manager goes on trying on its own.
    void unreachableBrokerFailsTheStart() {
        ServiceRabbitTimings timings;
        timings.attemptInterval = 50ms;
        timings.manager.reconnectDelay = 100ms;
        IntakeEnvironment env(timings);
        auto rabbit = env.get<ServiceRabbit>();
        // The password is distinctive so that the search through the whole log below can prove it
        // was never written.
        const RabbitMQConfig config("u", "broker-secret-1", "/", "127.0.0.1",
                                    std::to_string(closedPort()));
        const std::string error = failureText(rabbit->startListen(config), 20s);
        QVERIFY2(error.find("ConnectionFailed") != std::string::npos, error.c_str());
        QVERIFY(!rabbit->isConnected());
        QVERIFY(!env.logs->matching("An error occurred: ConnectionFailed").empty());
        // The disconnect line may come after the start has already failed, so the event loop is
        // kept running for up to 5 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(
            !env.logs->matching("Disconnected from AMQP server. client: ").empty(), 5000);
        QVERIFY(env.logs->all().find("broker-secret-1") == std::string::npos);
        run(rabbit->stopListen());
    }

    // Once a manager's budget is spent, listening starts afresh through startListen after the
    // back-off: a new manager with a new connection name, each round logged.
    void spentBudgetStartsAfreshAfterBackoff() {
        // Intervals are cut to milliseconds so that a budget is spent and two recovery rounds pass
        // within the test. Round 1 waits the initial 100 ms and round 2 waits 200 ms, which is
        // also the maximum.
        ServiceRabbitTimings timings;
        timings.attemptInterval = 10ms;
        timings.manager.reconnectDelay = 20ms;
        timings.backoffInitial = 100ms;
        timings.backoffMaximum = 200ms;
        IntakeEnvironment env(timings);
        auto rabbit = env.get<ServiceRabbit>();
        const RabbitMQConfig config("u", "p", "/", "127.0.0.1", std::to_string(closedPort()));
        QVERIFY(!failureText(rabbit->startListen(config), 20s).empty());
        // The connection name serves as the mark of a manager: once it differs, the first manager
        // has been replaced.
        const std::string firstName = rabbit->manager()->connectionName();
        QTRY_VERIFY_WITH_TIMEOUT(rabbit->manager()->connectionName() != firstName, 20000);
        QVERIFY(
            !env.logs->matching("AMQP reconnect budget spent; recovery round 1 in 100 ms").empty());
        QTRY_VERIFY_WITH_TIMEOUT(!env.logs->matching("Listening did not start again").empty(),
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!env.logs->matching("recovery round 2 in 200 ms").empty(), 20000);
        run(rabbit->stopListen());
        env.logs->clear();
        // 500 ms is well beyond the longest back-off of 200 ms, so a recovery round that survived
        // stopListen would show up in the cleared log.
        spin(500);
        QVERIFY2(env.logs->matching("recovery round").empty(), env.logs->all().c_str());
    }

    // A start that is still waiting fails when listening is stopped or started again, so its
    // caller never waits forever.
    void pendingStartFailsWhenReplaced() {
        ServiceRabbitTimings timings;
        // Much longer than the 100 ms spin below, so the start is still undecided when listening
        // is stopped.
        timings.attemptInterval = 2000ms;
        IntakeEnvironment env(timings);
        auto rabbit = env.get<ServiceRabbit>();
        const RabbitMQConfig config("u", "p", "/", "127.0.0.1", std::to_string(closedPort()));
        std::string first = "pending";
        // The lambda captures nothing and takes its data as parameters, because a coroutine keeps
        // copies of its parameters but not of the closure, which is gone after this statement.
        // "first" ends up empty on success or holding the exception text, so "pending" means that
        // neither has happened yet.
        auto firstStart = [](ServiceRabbit* r, RabbitMQConfig c,
                             std::string* out) -> QCoro::Task<> {
            try {
                co_await r->startListen(c);
                *out = "";
            } catch (const std::exception& e) {
                *out = e.what();
            }
        }(rabbit.get(), config, &first);
        spin(100);
        QCOMPARE(first, std::string("pending"));
        run(rabbit->stopListen());
        // The waiting coroutine may resume only after stopListen has returned, so the result is
        // polled instead of compared at once.
        QTRY_COMPARE_WITH_TIMEOUT(first, std::string("Listening stopped."), 2000);
    }
};

// Provides an application object without a GUI, which the event loop behind the QTRY checks,
// timers and sockets needs. The .moc include has to follow the class, since a Q_OBJECT class
// defined in a .cpp file gets its meta-object code that way.
QTEST_GUILESS_MAIN(ServiceRabbitTest)
#include "servicerabbittest.moc"
