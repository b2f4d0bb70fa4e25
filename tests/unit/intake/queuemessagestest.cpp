// The queue message records: which record the data is read as, what is required, errors deep in
// the payload, the writers, and the ISO 8601 creation times with and without a zone.

#include <QTest>
#include <cstdlib>
#include <ctime>

#include "app/models/queue/IsoDateTime.h"
#include "app/models/queue/RabbitMessage.h"

using namespace vitrel::app::models;
using vitrel::support::format::Json;
using vitrel::support::format::JsonFormatError;

namespace {

// Reads queue messages from JSON text and from a parsed tree, writes them back, and checks the
// creation times they carry. `read` runs both readers on the same text and insists on equal
// results, so most tests of good messages cover the two at once. Refused messages go through the
// text reader alone and are judged by the path in the error. The time tests use `IsoDateTime`
// directly and depend on the time zone that `initTestCase` sets before any of them runs.
Json taskData() {
    return Json{{"id", "task-1"},
                {"terminal_id", "display-1"},
                {"component_key", "vitrel-app"},
                {"relative_expiration", 60},
                {"method", "gs_update_context"},
                {"payload", {{"terminalId", "pos-1"}, {"greetingText", "Привет"}}},
                {"created_at", "2024-05-01T10:00:00.250Z"}};
}

// Reads the text both ways (tape and tree) and checks they agree; returns the tape's result.
RabbitMessage read(const std::string& text) {
    RabbitMessage fromText = RabbitMessage::fromJsonText(text);
    RabbitMessage fromTree = RabbitMessage::fromJson(Json::parse(text));
    // An exception is used because `QVERIFY` leaves its function with a plain `return`, which does
    // not fit a helper that returns a message.
    if (!(fromText == fromTree)) throw std::logic_error("tape and tree disagree");
    return fromText;
}

qint64 micros(const IsoDateTime& t) {
    // Comparing plain counts lets a failing `QCOMPARE` print both numbers.
    return t.instant().time_since_epoch().count();
}

}  // namespace

class QueueMessagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest runs this once before the test functions. The expected values for times without a
    // zone, such as 13:00 local for 10:00 UTC, hold only with this setting, whatever zone the
    // machine is in.
    void initTestCase() {
        // Local times are read in a zone of its own, three hours east of UTC all year.
        qputenv("TZ", "Europe/Moscow");
        // Changing the variable alone is not enough: the C library may go on using the zone it has
        // already loaded until `tzset` reads TZ again.
        tzset();
    }

    void dataIsReadAsTheRecordOfItsMethod() {
        // The outer method decides which record the data becomes. The method inside the data then
        // tells a context update from other tasks.
        const RabbitMessage task =
            read(Json{{"method", "create_task"}, {"data", taskData()}}.dump());
        QVERIFY(task.task());
        QVERIFY(task.isGsUpdateContext());
        QVERIFY(!task.isConfigUpdate());
        QCOMPARE(task.task()->terminalId(), std::string("display-1"));
        QCOMPARE(task.task()->relativeExpiration(), std::int64_t(60));
        QCOMPARE(task.task()->payload().greetingText(), std::optional<std::string>("Привет"));
        // The time is written back as it came, with its milliseconds and the Z.
        QCOMPARE(task.task()->createdAt()->toIsoString(), std::string("2024-05-01T10:00:00.250Z"));

        const RabbitMessage update = read(
            R"({"method":"update_config","data":{"terminal_id":"display-1","key":"vitrel-app",
                "data":{"session_timeout_minutes":10,"settings_pin":"4321"}}})");
        QVERIFY(update.isConfigUpdate());
        QVERIFY(!update.isGsUpdateContext());
        // The message's data holds a field that is also called data, and the settings are in that
        // inner one.
        QCOMPARE(update.configUpdate()->data().sessionTimeoutMinutes(),
                 std::optional<std::int64_t>(10));
        QCOMPARE(update.configUpdate()->data().settingsPin(), std::optional<std::string>("4321"));

        // For a method with no record of its own the data is kept as JSON, and both record
        // accessors are empty.
        const RabbitMessage other = read(
            R"({"method":"ping","data":{"n":[1,2.5,"x",null,true,{"big":123456789012345678901}]}})");
        QVERIFY(!other.task() && !other.configUpdate());
        QCOMPARE(other.toJson()["data"]["n"][1].get<double>(), 2.5);
        // The number needs more than 64 bits, so it comes back as a double. Both readers must
        // agree on this, as `read` compares them.
        QCOMPARE(other.toJson()["data"]["n"][5]["big"].get<double>(), 123456789012345678901.0);
        // Unread data may hold a number beyond a double; the message is still read.
        const RabbitMessage beyond =
            RabbitMessage::fromJsonText(R"({"method":"ping","data":{"n":[1e400,-1E+999,1e-400]}})");
        // 1e400 and -1E+999 lie beyond the largest double, about 1.8e308, and 1e-400 is below the
        // smallest. Only the text reader is called here, because `read` would also put the text
        // through `Json::parse`.
        QVERIFY(!beyond.task() && !beyond.configUpdate());

        // Another task method still has its payload read.
        Json data = taskData();
        // Only the inner method changes; the outer one stays "create_task", so the data is still
        // read as a task.
        data["method"] = "gs_other";
        const RabbitMessage otherTask =
            read(Json{{"method", "create_task"}, {"data", data}}.dump());
        QVERIFY(otherTask.task() && !otherTask.isGsUpdateContext());
        QCOMPARE(otherTask.task()->payload().terminalId(), std::optional<std::string>("pos-1"));
    }

    void missingTaskFieldsTakeDefaults() {
        // The payload is the one field given, and an empty object is enough. Missing texts become
        // empty and the expiration 0, while the creation time stays absent and is not replaced by
        // a default.
        const RabbitMessage m = read(R"({"method":"create_task","data":{"payload":{}}})");
        QCOMPARE(m.task()->id(), std::string());
        QCOMPARE(m.task()->terminalId(), std::string());
        QCOMPARE(m.task()->componentKey(), std::string());
        QCOMPARE(m.task()->relativeExpiration(), std::int64_t(0));
        QCOMPARE(m.task()->method(), std::string());
        QVERIFY(!m.task()->createdAt());
        QVERIFY(!m.task()->payload().terminalId());
        // Written back without a creation time.
        QVERIFY(!m.toJson()["data"].contains("created_at"));
    }

    void badMessagesAreRefused_data() {
        QTest::addColumn<QString>("text");
        // The place the error must name, from the top of the message. Empty means that the row
        // expects a refusal but does not check the place.
        QTest::addColumn<QString>("path");
        // Plain literals: braces left open inside raw strings confuse moc.
        QTest::newRow("malformed") << "{\"method\":\"create_task\",\"data\":{"
                                   << "";
        QTest::newRow("truncated")
            << "{\"method\":\"create_task\",\"data\":{\"payload\":{\"terminalId\":\"p"
            << "";
        QTest::newRow("not an object") << R"([1,2])"
                                       << "";
        QTest::newRow("no method") << R"({"data":{}})"
                                   << "method";
        QTest::newRow("method not text") << R"({"method":5,"data":{}})"
                                         << "method";
        QTest::newRow("no data") << R"({"method":"ping"})"
                                 << "data";
        QTest::newRow("data not object") << R"({"method":"ping","data":[]})"
                                         << "data";
        // The counterpart of the test on defaults: a task without an id is read, but one without a
        // payload is refused.
        QTest::newRow("task without payload") << R"({"method":"create_task","data":{"id":"t"}})"
                                              << "data.payload";
        // A null does not stand in for the required object and is reported at the same path as a
        // missing one.
        QTest::newRow("task payload null") << R"({"method":"create_task","data":{"payload":null}})"
                                           << "data.payload";
        // Optional does not mean loosely typed: the id may be left out, but if present it must be
        // text.
        QTest::newRow("task id not text")
            << R"({"method":"create_task","data":{"id":1,"payload":{}}})"
            << "data.id";
        // A number written as text is not converted.
        QTest::newRow("expiration as text")
            << R"({"method":"create_task","data":{"relative_expiration":"60","payload":{}}})"
            << "data.relative_expiration";
        // The price is a boolean. The error path has to run through the nested records and the
        // list index, so a bad item can be found in a long order.
        QTest::newRow("wrong type deep in the payload")
            << R"({"method":"create_task","data":{"payload":{"order":{"orderItems":[{"itemType":1,
                   "primary":{"name":"Борщ","quantity":1,"price":true}}]}}}})"
            << "data.payload.order.orderItems[0].primary.price";
        QTest::newRow("created_at not a date")
            << R"({"method":"create_task","data":{"payload":{},"created_at":"вчера"}})"
            << "data.created_at";
        // A number is not taken as a point in time; only text in ISO form is.
        QTest::newRow("created_at a number")
            << R"({"method":"create_task","data":{"payload":{},"created_at":1714557600}})"
            << "data.created_at";
        // A configuration update is stricter than a task, where the component key may be missing.
        QTest::newRow("update without key")
            << R"({"method":"update_config","data":{"terminal_id":"d","data":{}}})"
            << "data.key";
        // The first "data" is the message's own field and the second the one inside it, which is
        // missing here.
        QTest::newRow("update without data")
            << R"({"method":"update_config","data":{"terminal_id":"d","key":"k"}})"
            << "data.data";
        // The pin stays a text throughout. Reading a number would lose leading zeros, so 4321
        // without quotes is refused.
        QTest::newRow("update pin a number")
            << R"({"method":"update_config","data":{"terminal_id":"d","key":"k","data":{"settings_pin":4321}}})"
            << "data.data.settings_pin";
        QTest::newRow("unread data nested too deeply")
            << QString("{\"method\":\"ping\",\"data\":") + QString("[").repeated(300) +
                   QString("]").repeated(300) + "}"
            << "";
    }
    void badMessagesAreRefused() {
        QFETCH(QString, text);
        QFETCH(QString, path);
        const std::string body = text.toStdString();
        // Only `JsonFormatError` is caught. Any other exception leaves the function, and QTest
        // reports it as a failure, so the rows also fix the type of the error.
        try {
            RabbitMessage::fromJsonText(body);
            QFAIL("read without error");
        } catch (const JsonFormatError& e) {
            if (!path.isEmpty()) QCOMPARE(QString::fromStdString(e.path()), path);
        }
    }

    void invalidUtf8AndHugeValuesAreRefusedCleanly() {
        // The bytes 0xFF and 0xFE never occur in valid UTF-8. The method "ping" has no record, so
        // the check applies even to data that no record reads.
        QVERIFY_THROWS_EXCEPTION(
            JsonFormatError,
            RabbitMessage::fromJsonText("{\"method\":\"ping\",\"data\":{\"a\":\"\xff\xfe\"}}"));
        // 10 * 1024 * 1024 is 10,485,760 digits. The message is well-formed JSON and has its
        // payload; what is wrong is that this text is no date.
        const std::string huge(std::size_t{10} * 1024 * 1024, '7');
        const std::string body =
            "{\"method\":\"create_task\",\"data\":{\"payload\":{},\"created_at\":\"" + huge +
            "\"}}";
        try {
            RabbitMessage::fromJsonText(body);
            QFAIL("read without error");
        } catch (const JsonFormatError& e) {
            // The error names the place, never the value.
            QVERIFY(std::string(e.what()).size() < 200);
        }
    }

    void writersProduceTheSameKeys() {
        const Json message = {{"method", "create_task"}, {"data", taskData()}};
        const Json written = RabbitMessage::fromJson(message).toJson();
        QVERIFY(written["method"] == Json("create_task"));
        std::vector<std::string> keys;
        // The keys are collected as they are written, and comparing vectors checks their order as
        // well as their names.
        for (const auto& item : written["data"].items()) keys.push_back(item.key());
        QCOMPARE(keys, (std::vector<std::string>{"id", "terminal_id", "component_key",
                                                 "relative_expiration", "method", "payload",
                                                 "created_at"}));
        // The written form may differ from the input in detail, so what has to match is the
        // message read from each.
        QCOMPARE(RabbitMessage::fromJson(written), RabbitMessage::fromJson(message));

        const Json update = {
            {"method", "update_config"},
            {"data",
             {{"terminal_id", "d"}, {"key", "vitrel-app"}, {"data", {{"settings_pin", "1"}}}}}};
        // Here the JSON itself must match. The session timeout was not given, so it must not
        // appear in the output as null or 0 either.
        QVERIFY(RabbitMessage::fromJson(update).toJson() == update);
    }

    void isoTimesAreReadAsInstants_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc");  // the same instant in UTC
        // True when the text names its zone, by Z or by an offset. False means that it is read in
        // the local zone.
        QTest::addColumn<bool>("isUtc");
        QTest::newRow("zulu") << "2024-05-01T10:00:00Z"
                              << "2024-05-01T10:00:00.000Z" << true;
        QTest::newRow("lower-case zulu") << "2024-05-01T10:00:00z"
                                         << "2024-05-01T10:00:00.000Z" << true;
        // Three hours ahead of UTC, so 13:00 minus 3 h is 10:00. The result counts as UTC and is
        // written with Z; the offset itself is not kept.
        QTest::newRow("offset") << "2024-05-01T13:00:00+03:00"
                                << "2024-05-01T10:00:00.000Z" << true;
        QTest::newRow("offset without colon") << "2024-05-01T13:00:00+0300"
                                              << "2024-05-01T10:00:00.000Z" << true;
        // West of UTC the offset is added: 07:00 plus 3 h is 10:00.
        QTest::newRow("offset hours only") << "2024-05-01T07:00:00-03"
                                           << "2024-05-01T10:00:00.000Z" << true;
        // No zone is given, so the one from `initTestCase` applies, and 13:00 there is 10:00 in
        // UTC.
        QTest::newRow("local") << "2024-05-01T13:00:00"
                               << "2024-05-01T10:00:00.000Z" << false;
        QTest::newRow("local with space") << "2024-05-01 13:00:00"
                                          << "2024-05-01T10:00:00.000Z" << false;
        // A bare date means local midnight, which is 21:00 UTC on the day before.
        QTest::newRow("local date only") << "2024-05-01"
                                         << "2024-04-30T21:00:00.000Z" << false;
        QTest::newRow("compact") << "20240501T100000Z"
                                 << "2024-05-01T10:00:00.000Z" << true;
        QTest::newRow("hours and minutes") << "2024-05-01T10:00Z"
                                           << "2024-05-01T10:00:00.000Z" << true;
        // Three decimals are written as long as they are enough, and six once there are
        // microseconds.
        QTest::newRow("microseconds") << "2024-05-01T10:00:00.123456Z"
                                      << "2024-05-01T10:00:00.123456Z" << true;
        // The digits after the sixth are dropped and not rounded; rounding would give .123457.
        QTest::newRow("nanoseconds cut off") << "2024-05-01T10:00:00.123456789Z"
                                             << "2024-05-01T10:00:00.123456Z" << true;
        // The fraction is a decimal part and not a count of units: 5 means half a second, 500 ms.
        QTest::newRow("comma fraction") << "2024-05-01T10:00:00,5Z"
                                        << "2024-05-01T10:00:00.500Z" << true;
        QTest::newRow("leap day") << "2024-02-29T00:00:00Z"
                                  << "2024-02-29T00:00:00.000Z" << true;
        // One millisecond before the epoch gives a negative count, where splitting off seconds and
        // fraction goes wrong if division rounds toward zero.
        QTest::newRow("before 1970") << "1969-12-31T23:59:59.999Z"
                                     << "1969-12-31T23:59:59.999Z" << true;
        // Years that do not fit four digits carry a sign and six digits, and are written back in
        // the same form.
        QTest::newRow("six-digit year") << "+012024-05-01T10:00:00Z"
                                        << "+012024-05-01T10:00:00.000Z" << true;
        QTest::newRow("negative year") << "-000001-01-01T00:00:00Z"
                                       << "-000001-01-01T00:00:00.000Z" << true;
    }
    void isoTimesAreReadAsInstants() {
        QFETCH(QString, text);
        QFETCH(QString, utc);
        QFETCH(bool, isUtc);
        const auto t = IsoDateTime::parse(text.toStdString());
        QVERIFY(t);
        QCOMPARE(t->isUtc(), isUtc);
        if (utc.isEmpty()) return;
        const auto expected = IsoDateTime::parse(utc.toStdString());
        QVERIFY(expected);
        // The expected text goes through the same parser, so this shows that two spellings mean
        // one instant. For UTC rows the last check also compares the written text.
        QCOMPARE(micros(*t), micros(*expected));
        QVERIFY(t->isAtSameMomentAs(*expected));
        // Local times are left out because they are written as local wall time, without Z, and
        // would not match the UTC text.
        if (isUtc) QCOMPARE(QString::fromStdString(t->toIsoString()), utc);
    }

    void localTimesAreWrittenAsLocalWallTime() {
        const auto t = IsoDateTime::parse("2024-05-01T13:00:00.5");
        QCOMPARE(t->toIsoString(), std::string("2024-05-01T13:00:00.500"));
        // Without Z in the text, the way back works because it is read in the same zone in which
        // it was written.
        QVERIFY(IsoDateTime::parse(t->toIsoString())->isAtSameMomentAs(*t));
    }

    void invalidIsoTimesAreRefused_data() {
        QTest::addColumn<QString>("text");
        // Some entries have a wrong shape, such as a missing day, a stray trailing character or
        // basic and extended form mixed in "2024-0501". Others are well formed but name no real
        // time: 2023 is no leap year, April has 30 days, and hour 24 is not accepted. Nothing is
        // rolled over into the next day or month. Year +999999 has a valid form, but 64 bits of
        // microseconds reach only about 292,000 years from the epoch.
        for (const char* text : {"",
                                 "2024",
                                 "2024-05",
                                 "2024-13-01T00:00:00Z",
                                 "2023-02-29T00:00:00Z",
                                 "2024-04-31",
                                 "2024-05-01T24:00:00Z",
                                 "2024-05-01T10:60:00Z",
                                 "2024-05-01T10:00:61Z",
                                 "2024-05-01T10:00:00+24:00",
                                 "2024-05-01T10:00:00ZZ",
                                 "2024-05-01T10:00:00 ",
                                 "2024-05-01T10:00:00.",
                                 "2024-05-01X10:00:00",
                                 "2024-0501",
                                 "24-05-01",
                                 "1234567-01-01",
                                 "2024-05-01T1",
                                 "2024-05-01Z",
                                 "+999999-01-01T00:00:00Z",
                                 "２０２４-05-01",
                                 " 2024-05-01"}) {
            // The text doubles as the row's name. It is read as UTF-8 because one entry uses
            // full-width digits, which must not pass for ASCII ones.
            QTest::newRow(text) << QString::fromUtf8(text);
        }
    }
    void invalidIsoTimesAreRefused() {
        QFETCH(QString, text);
        // A bad text yields an empty result and not an exception, so callers have to check before
        // using the value.
        QVERIFY(!IsoDateTime::parse(text.toStdString()));
    }

    void instantsCompareAcrossForms() {
        const auto zulu = *IsoDateTime::parse("2024-05-01T10:00:00Z");
        const auto local = *IsoDateTime::parse("2024-05-01T13:00:00");
        const auto earlier = *IsoDateTime::parse("2024-05-01T12:59:59.999");
        // Neither being before the other is how equal instants show. 13:00 local and 10:00 UTC are
        // the same moment, so the comparison uses the instant and not the written hour.
        QVERIFY(!local.isBefore(zulu) && !zulu.isBefore(local));
        // 12:59:59.999 local is 09:59:59.999 UTC, one millisecond earlier, although its written
        // hour is the larger one.
        QVERIFY(earlier.isBefore(zulu));
        QVERIFY(!zulu.isBefore(earlier));
    }
};

QTEST_GUILESS_MAIN(QueueMessagesTest)
#include "queuemessagestest.moc"
