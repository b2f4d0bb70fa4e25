/*
 * Checks the backend records as plain JSON conversions, without services or a network. The tests
 * for replies load a JSON fixture, often change one spot in it, and pass it to a record's
 * fromJson; they then compare getters, the JSON written back, or the error thrown. Request bodies
 * and error texts are built in code instead. Written JSON is compared as dumped text, so a moved
 * key or a differently written number fails a test just as a wrong value does.
 */
#include <QTest>
#include <fstream>
#include <functional>
#include <string>

#include "app/models/backend/ApiUnknownError.h"
#include "app/models/backend/AuthData.h"
#include "app/models/backend/ConnectData.h"
#include "app/models/backend/ConnectResponse.h"
#include "app/models/backend/FailedSubscribeError.h"
#include "app/models/backend/RootPayload.h"
#include "app/models/backend/TaskData.h"
#include "app/models/backend/TaskResponse.h"
#include "testsupport/SourcePaths.h"

using namespace vitrel::app::models;
using vitrel::support::format::Json;
using vitrel::support::format::JsonFormatError;

namespace {

// Parses the file anew for each call, so a test may change its copy without affecting another
// test.
Json fixture(const std::string& name) {
    return Json::parse(vitrel::testsupport::fixtureText(std::string("link/") + name + ".json"));
}

// Reads `json` with the reader of the fixture's record and gives the record written back.
Json roundTrip(const std::string& record, const Json& json) {
    // The record name is also the fixture's file name, so a single table column selects both the
    // input and its reader.
    if (record == "auth_data") return AuthData::fromJson(json).toJson();
    if (record == "root_payload") return RootPayload::fromJson(json).toJson();
    if (record == "connect_response") return ConnectResponse::fromJson(json).toJson();
    if (record == "task_response") return TaskResponse::fromJson(json).toJson();
    // A logic_error rather than a JsonFormatError, so a mistyped record name in the table of bad
    // shapes cannot pass as the expected failure.
    throw std::logic_error("no reader for " + record);
}

std::vector<std::string> keysOf(const Json& j) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items()) keys.push_back(k);
    return keys;
}

}  // namespace

class BackendModelsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The fixtures are written in the documented key order, so writing a read record gives
    // back exactly the same JSON, nested records and kept-unchanged values included.
    void writersGiveBackTheBodyInDocumentedOrder_data() {
        QTest::addColumn<QString>("record");
        QTest::newRow("AuthData") << "auth_data";
        QTest::newRow("RootPayload") << "root_payload";
        QTest::newRow("ConnectResponse") << "connect_response";
        QTest::newRow("TaskResponse") << "task_response";
    }
    void writersGiveBackTheBodyInDocumentedOrder() {
        QFETCH(QString, record);
        const Json body = fixture(record.toStdString());
        QCOMPARE(roundTrip(record.toStdString(), body).dump(), body.dump());
    }

    void readsTheValuesTheServicesUse() {
        const auto payload = RootPayload::fromJson(fixture("root_payload"));
        QCOMPARE(payload.terminalId(), std::string("pos-terminal-7"));
        QCOMPARE(payload.componentName(), std::string("vitrel-plugin"));
        // A name outside ASCII also shows that UTF-8 text comes through the reader unchanged.
        QCOMPARE(payload.restaurantName(), std::string("Пекарня на углу"));

        const auto reply = ConnectResponse::fromJson(fixture("connect_response"));
        // The port is text in this record, although it looks like a number; a JSON number in its
        // place is refused, as a row of the bad shapes below shows.
        QCOMPARE(reply.rabbitMqConfig().port(), std::string("5672"));
        QCOMPARE(reply.config().data()->sessionTimeoutMinutes(), std::optional<std::int64_t>(10));
        QCOMPARE(reply.config().data()->settingsPin(), std::optional<std::string>("4321"));
        QCOMPARE(reply.attributes().size(), std::size_t(3));
    }

    // Integers accept any number and cut a fraction toward zero.
    void integersTruncateTowardZero_data() {
        // The number is kept as JSON text so that the parser sees the fraction or exponent just as
        // it would in a real body.
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("300.9") << "300.9" << qint64(300);
        // Tells truncation from rounding down: cutting gives -2, while a floor would give -3.
        QTest::newRow("-2.7") << "-2.7" << qint64(-2);
        // The exponent form is parsed as a real number, yet it has the whole value 300 and must be
        // accepted.
        QTest::newRow("exponent") << "3e2" << qint64(300);
        // The largest int64 must not take a detour through double, which has no such value and
        // would round it up to 9223372036854775808, one beyond the range.
        QTest::newRow("int64 max") << "9223372036854775807" << qint64(9223372036854775807LL);
    }
    void integersTruncateTowardZero() {
        QFETCH(QString, value);
        QFETCH(qint64, expected);
        Json body = fixture("auth_data");
        body["expires_in"] = Json::parse(value.toStdString());
        QCOMPARE(AuthData::fromJson(body).expiresIn(), std::int64_t(expected));
    }

    // Every bad shape fails the whole record with JsonFormatError; no partial record escapes.
    void badShapesFailTheWholeRecord_data() {
        QTest::addColumn<QString>("record");
        // A JSON pointer to the spot that is changed; an empty one means the whole body.
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QString>("replacement");  // empty: the key is removed
        auto row = [](const char* name, const char* record, const char* pointer, const char* with) {
            QTest::newRow(name) << record << pointer << with;
        };
        row("body is a list", "auth_data", "", "[]");
        // The replacement is parsed as JSON, so a text value needs its own quotes inside the C++
        // string.
        row("body is text", "task_response", "", "\"ok\"");
        row("body is null", "connect_response", "", "null");
        row("required text missing", "auth_data", "/access_token", "");
        // Null counts as a bad value for a required text, just as a missing key does.
        row("required text is null", "auth_data", "/scope", "null");
        row("text given as number", "auth_data", "/token_type", "1");
        row("integer given as text", "auth_data", "/expires_in", "\"300\"");
        row("integer given as boolean", "task_response", "/status", "true");
        // This is 2^64 - 1: it fits an unsigned 64-bit integer but not a signed one, and a
        // careless cast would turn it into -1.
        row("integer beyond 64 bits", "auth_data", "/expires_in", "18446744073709551615");
        // Converting a real this large to an integer is undefined in C++, so the range has to be
        // checked before the cast.
        row("huge real", "connect_response", "/number", "1e300");
        // An error three levels down must reach the caller of the outermost reader.
        row("deep required key missing", "root_payload", "/payload/connection/terminal_id", "");
        row("deep object is a list", "root_payload", "/payload/terminal_info/restaurant", "[]");
        row("nested record text wrong", "root_payload", "/payload/terminal_info/terminal/name",
            "{}");
        row("port as a number", "connect_response", "/rabbit_mq_config/port", "5672");
        row("rabbit config missing", "connect_response", "/rabbit_mq_config", "");
        row("config is text", "connect_response", "/config", "\"x\"");
        row("config data is a list", "connect_response", "/config/data", "[1]");
        // A PIN has to be text, because a number cannot carry leading zeros: 0042 would come back
        // as 42.
        row("pin is a number", "connect_response", "/config/data/settings_pin", "4321");
        row("timeout is text", "connect_response", "/config/data/session_timeout_minutes",
            "\"10\"");
        row("attributes is an object", "connect_response", "/attributes", "{}");
        row("tasks missing", "connect_response", "/tasks", "");
        row("task payload is a list", "task_response", "/payload", "[]");
        row("task updated_at missing", "task_response", "/updated_at", "");
    }
    void badShapesFailTheWholeRecord() {
        QFETCH(QString, record);
        QFETCH(QString, pointer);
        QFETCH(QString, replacement);
        Json body = fixture(record.toStdString());
        const Json::json_pointer at(pointer.toStdString());
        if (replacement.isEmpty()) {
            // Removes the last part of the pointer from its parent: for
            // /payload/connection/terminal_id the key terminal_id is erased from
            // /payload/connection. The whole body has no parent, so rows with an empty pointer
            // need a replacement.
            body[at.parent_pointer()].erase(at.back());
        } else {
            body[at] = Json::parse(replacement.toStdString());
        }
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, roundTrip(record.toStdString(), body));
    }

    // Values kept unchanged must not nest so deeply that writing them out later could
    // exhaust the stack.
    void overlyDeepKeptValuesAreRefused() {
        // Built in place: wrapping with an initializer list would copy the whole chain
        // at every level.
        const auto chain = [](int depth) {
            // Gives depth + 1 arrays, one inside the other: chain(2) is [[[]]].
            Json root = Json::array();
            Json* tip = &root;
            for (int i = 0; i < depth; ++i) {
                tip->push_back(Json::array());
                // The pointer stays valid because an array gets just one element and is not
                // touched again once the tip has moved into it.
                tip = &tip->back();
            }
            return root;
        };
        Json body = fixture("task_response");
        body["result"] = chain(10000);
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, TaskResponse::fromJson(body));

        Json reply = fixture("connect_response");
        // One level more than above, because the outermost array is the attribute list itself. Its
        // single element is then chain(10000), the same value that was refused as a task result.
        reply["attributes"] = chain(10001);
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, ConnectResponse::fromJson(reply));
    }

    void emptyConfigHasNoDataAndWritesBackEmpty() {
        Json body = fixture("connect_response");
        body["config"] = Json::object();
        const auto reply = ConnectResponse::fromJson(body);
        QVERIFY(!reply.config().data());
        QCOMPARE(reply.toJson()["config"].dump(), std::string("{}"));

        // A null `data` is read the same way as a missing one.
        body["config"] = {{"data", nullptr}};
        QVERIFY(!ConnectResponse::fromJson(body).config().data());
    }

    void absentOptionalValuesAreLeftOut() {
        Json body = fixture("connect_response");
        // The null PIN must disappear from the written JSON instead of coming back as null, while
        // the timeout next to it stays.
        body["config"]["data"] = {{"settings_pin", nullptr}, {"session_timeout_minutes", 1}};
        QCOMPARE(ConnectResponse::fromJson(body).toJson()["config"].dump(),
                 std::string(R"({"data":{"session_timeout_minutes":1}})"));

        Json task = fixture("task_response");
        task.erase("payload");
        // Null means no result here, unlike 0 or false, which the next test expects to be kept.
        task["result"] = nullptr;
        const auto reply = TaskResponse::fromJson(task);
        QVERIFY(!reply.payload());
        QVERIFY(!reply.result());
        // Compares names and order, so both `payload` and `result` must be gone. The extra
        // parentheses keep the commas of the braced list from being read as macro arguments.
        QCOMPARE(
            keysOf(reply.toJson()),
            (std::vector<std::string>{"id", "terminal_id", "component_key", "relative_expiration",
                                      "method", "status", "updated_at", "created_at"}));
    }

    void taskResultIsKeptWhateverItsType_data() {
        QTest::addColumn<QString>("result");
        QTest::newRow("text") << "\"terminal busy\"";
        // Zero and false are present values; a check by truth instead of by presence would lose
        // them.
        QTest::newRow("number") << "0";
        QTest::newRow("list") << "[{\"a\":1}]";
        QTest::newRow("false") << "false";
    }
    void taskResultIsKeptWhateverItsType() {
        QFETCH(QString, result);
        Json task = fixture("task_response");
        task["result"] = Json::parse(result.toStdString());
        QCOMPARE(TaskResponse::fromJson(task).result()->dump(), task["result"].dump());
    }

    void copiesReplaceOnlyTheConfiguration() {
        const auto reply = ConnectResponse::fromJson(fixture("connect_response"));
        // Records are changed by copying from the inside out: new data goes into a copy of the
        // configuration, and that into a copy of the reply.
        const auto changed =
            reply.copyWith(reply.config().copyWith(TerminalConfigData(30, "0000")));
        Json expected = fixture("connect_response");
        // The keys are listed in the order the writer uses, since the comparison below is on text.
        expected["config"]["data"] = {{"session_timeout_minutes", 30}, {"settings_pin", "0000"}};
        QCOMPARE(changed.toJson().dump(), expected.dump());
        // The reply that was copied from must still hold its own PIN.
        QCOMPARE(reply.config().data()->settingsPin(), std::optional<std::string>("4321"));
    }

    void requestBodiesAreWrittenInDocumentedOrder() {
        // The attributes are expected in the order given here, not sorted by key.
        const ConnectData connect(
            {Attribute("Device.os", "windows"), Attribute("Device.name", "Зал")});
        QCOMPARE(connect.toJson().dump(),
                 std::string(R"({"attributes":[{"key":"Device.os","value":"windows"},)"
                             R"({"key":"Device.name","value":"Зал"}]})"));
        const TaskData task("vitrel_subscribe", 60, TaskPayload("own-id", "", "vitrel-app"));
        QCOMPARE(task.toJson().dump(),
                 std::string(R"({"method":"vitrel_subscribe","relative_expiration":60,)"
                             R"("payload":{"terminal_id":"own-id","device_name":"",)"
                             R"("component_key":"vitrel-app"}})"));
        // Reading back what was written must give an equal record, so the reader and the writer
        // agree on the key names.
        QCOMPARE(TaskData::fromJson(task.toJson()), task);
        QCOMPARE(ConnectData::fromJson(connect.toJson()), connect);
        // The nested braces build {"attributes":[{"key":1}]}: the key is a number and the value is
        // missing, so the error has to come up from inside the list.
        QVERIFY_THROWS_EXCEPTION(JsonFormatError,
                                 ConnectData::fromJson(Json{{"attributes", {{{"key", 1}}}}}));
    }

    void errorTextForms() {
        QCOMPARE(std::string(ApiUnknownError("Failed auth.getToken").what()),
                 std::string("Unknown error: Failed auth.getToken"));
        // Without a message the text is the bare name, with no colon after it.
        QCOMPARE(FailedSubscribeError().toString(), std::string("FailedSubscribeError"));
        QCOMPARE(FailedSubscribeError("busy").toString(),
                 std::string("FailedSubscribeError: busy"));
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(BackendModelsTest)
#include "backendmodelstest.moc"
