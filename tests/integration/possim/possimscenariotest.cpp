// The simulator's files and pure parts: the shipped scenario tells the story the demo needs and
// every context in it is one the display accepts; scenario edits, envelope parsing, settings and
// the picture generator.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "testsupport/JsonCompare.h"

#include "app/models/AppContext.h"
#include "pos-sim/EnvelopeSink.h"
#include "pos-sim/ImageGenerator.h"
#include "pos-sim/PosMessages.h"
#include "pos-sim/PosSim.h"
#include "pos-sim/Scenario.h"
#include "pos-sim/SimSettings.h"
#include "support/format/ToolsMapper.h"

using namespace vitrel;
using support::format::Json;
using tools::possim::Scenario;
using tools::possim::ScenarioError;
using tools::possim::ScenarioStep;

// Lets QTest carry Json values in the data columns, for addColumn as well as QFETCH.
Q_DECLARE_METATYPE(Json)

class PosSimScenarioTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shippedScenarioTellsTheWholeStory();
    void edits_data();
    void edits();
    void badScenarios_data();
    void badScenarios();
    void messages();
    void envelopeParsing_data();
    void envelopeParsing();
    void settingsFileAndCommandLine();
    void badSettings_data();
    void badSettings();
    void imageGeneratorSkipsBadEntries();
    void imageGeneratorRedrawsOnlyChangedPictures();
};

// Walks through the steps once and ticks off what the demo has to show. A flag that was set stays
// set, so the order of the scenes is free except where two steps are compared. All that is missing
// comes out in the checks after the loop, while a bad context or picture address fails at its
// step.
void PosSimScenarioTest::shippedScenarioTellsTheWholeStory() {
    const Scenario scenario = Scenario::load(tools::possim::PosSim::shippedScenario());
    QVERIFY(scenario.loop());
    // The names of the pictures the scenario asks the generator for. Each address in a context has
    // to lead to one of them.
    QSet<QString> drawn;
    for (const Json& image : scenario.images()) {
        drawn.insert(QString::fromStdString(image.at("file").get<std::string>()));
    }

    // Nothing is fetched, so any address will do as long as the pattern below is built on the same
    // one. The pattern captures a single file name: a slash in it, and so a subfolder, doesn't
    // match.
    const QString base = QStringLiteral("http://127.0.0.1:1/images");
    const QRegularExpression imageUrl(QStringLiteral("^http://127\\.0\\.0\\.1:1/images/([^/]+)$"));
    bool idle = false, lines = false, modifiers = false, client = false, promotions = false,
         recommendations = false, payment = false, closed = false, config = false,
         placeholder = false, pointsChange = false, closedWithPoints = false, brokenIdle = false;
    // The guest-facing cases of the amounts and texts: a total with kopecks, a named client
    // thanked without points, and two anonymous orders in a row with their own QR codes (the
    // card stays on screen between them).
    bool kopecks = false, namedWithoutPoints = false, nextQrOnTheSameCard = false;
    // The QR data of the order on screen while it is anonymous, and of the order that ended
    // so (the next order's card is the same one).
    std::optional<std::string> endedAnonymous, current;
    std::optional<std::int64_t> lastPoints;
    std::size_t mostLines = 0;
    std::optional<app::models::AppContext> last;
    for (const ScenarioStep& step : scenario.steps()) {
        // The data of such a step is a configuration and not a context. Skipping it leaves the
        // points, the QR data and the last context as they were, as nothing changes on screen.
        if (step.kind == ScenarioStep::Kind::Config) {
            config = true;
            continue;
        }
        // The steps hold contexts as the scenario file writes them. This fills in the picture
        // address and the terminal id, after which the display's own reader has to accept them.
        const Json prepared = Scenario::prepareContext(step.data, base, QStringLiteral("pos-1"));
        // The display must accept every context the demo sends.
        const auto context = app::models::AppContext::fromJson(prepared);
        QCOMPARE(context.terminalId(), std::optional<std::string>("pos-1"));
        // No picture the display is sent may be missing from the image server, but for the one
        // carousel address that shows how the display leaves out a picture that fails.
        std::vector<std::string> urls;
        // The one address left out is recognised by its file name. It still has to turn up, which
        // brokenIdle records.
        for (const auto& url : context.greetingPromoImages()) {
            const bool broken = url.find("/idle-removed-from-server.png") != std::string::npos;
            brokenIdle = brokenIdle || broken;
            if (!broken) urls.push_back(url);
        }
        if (context.greetingLogoImage()) urls.push_back(*context.greetingLogoImage());
        // A context without an order is an idle screen and goes to the else branch.
        if (const auto& order = context.order()) {
            if (order->client()) urls.push_back(order->client()->imageUrl());
            for (const auto& p : order->loyalty().promotions()) urls.push_back(p.imageUrl());
            for (const auto& r : order->loyalty().recommendations()) urls.push_back(r.imageUrl());
            mostLines = std::max(mostLines, order->orderItems().size());
            lines = lines || !order->orderItems().empty();
            for (const auto& item : order->orderItems()) {
                modifiers =
                    modifiers || !item.primary().modifiers().empty() || !item.modifiers().empty();
                // Set when a second product is there but empty, which differs from an item that
                // has no second product at all.
                placeholder = placeholder || (item.secondary() && item.secondary()->isEmpty());
            }
            const std::int64_t points = order->loyalty().orderPointsEarned();
            // Only a change away from a positive value counts. Going from 0 to 50 is the first
            // display of points and sets nothing, while 50 to 80 does, and so does 50 to 0.
            pointsChange = pointsChange || (lastPoints && *lastPoints > 0 && points != *lastPoints);
            lastPoints = points;
            closedWithPoints =
                closedWithPoints || (order->isPayed() && order->client() && points >= 1);
            client = client || order->client().has_value();
            const auto total = order->getTotalPrice() - order->discountAmount();
            // The display's own formatter decides: a dot in its text is the sign of kopecks. The
            // raw number would not show what the guest sees.
            kopecks = kopecks || support::format::ToolsMapper::roundPrice_optionalDot(total).find(
                                     '.') != std::string::npos;
            // The guest has a name and the order is paid, but there is nothing to announce: either
            // earning is switched off or the points are below 1.
            namedWithoutPoints =
                namedWithoutPoints ||
                (order->isPayed() && order->client() && !order->client()->name().empty() &&
                 !(order->loyalty().bonusEarnEnabled() && points >= 1));
            const auto& qr = order->loyalty().anonymousQrData();
            // Say order A ends on the code "a", an idle step follows and order B opens with "b".
            // The idle step moved "a" into endedAnonymous, the two differ and the flag is set. An
            // order whose guest becomes known clears current and so doesn't count.
            if (!order->client() && !qr.empty()) {
                nextQrOnTheSameCard =
                    nextQrOnTheSameCard || (endedAnonymous && *endedAnonymous != qr);
                current = qr;
            } else {
                current.reset();
            }
            // Cleared on each step with an order, so only the first step of the next order is
            // compared with the one that ended.
            endedAnonymous.reset();
            promotions = promotions || !order->loyalty().promotions().empty();
            recommendations = recommendations || !order->loyalty().recommendations().empty();
            payment = payment || context.isPaymentScreen();
            closed = closed || order->isPayed();
        } else {
            // One picture would be a still, so a carousel needs at least two.
            idle = idle || context.greetingPromoImages().size() >= 2;
            // The order that just ended kept the anonymous card to its last step.
            if (current) endedAnonymous = current;
            // Cleared after it was handed on. A second idle step in a row finds nothing to hand on
            // and leaves endedAnonymous as it is.
            current.reset();
        }
        for (const std::string& url : urls) {
            const auto match = imageUrl.match(QString::fromStdString(url));
            // The broken address was left out of the list above. For the others both conditions
            // must hold, and the failure names the address.
            QVERIFY2(match.hasMatch() && drawn.contains(match.captured(1)), url.c_str());
        }
        last = context;
    }
    QVERIFY(config);
    QVERIFY(idle);
    QVERIFY(brokenIdle);
    QVERIFY(lines);
    // Five lines in a single order, not added up over several: mostLines is the largest count met.
    QVERIFY(mostLines >= 5);
    QVERIFY(modifiers);
    QVERIFY(client);
    QVERIFY(promotions);
    QVERIFY(recommendations);
    QVERIFY(payment);
    QVERIFY(closed);
    // Every state of the order screens: a placeholder second product, points that change, a
    // loyalty guest's closed order with points.
    QVERIFY(placeholder);
    QVERIFY(pointsChange);
    QVERIFY(closedWithPoints);
    QVERIFY(kopecks);
    QVERIFY(namedWithoutPoints);
    QVERIFY(nextQrOnTheSameCard);
    // It ends idle, so a loop starts clean.
    QVERIFY(last && !last->order() && !last->greetingPromoImages().empty());
}

// Each row gives the steps of a scenario and the context that must stand at its end. A step starts
// from the context the one before it left.
void PosSimScenarioTest::edits_data() {
    QTest::addColumn<Json>("steps");
    QTest::addColumn<Json>("expected");

    QTest::newRow("context replaces")
        << Json::parse(R"([{"context":{"a":1}},{"context":{"b":2}}])") << Json::parse(R"({"b":2})");
    // The patch goes into nested objects: in "o" only y changes and x stays, while null takes "a"
    // out altogether.
    QTest::newRow("patch merges and deletes with null")
        << Json::parse(
               R"([{"context":{"a":1,"o":{"x":1,"y":2}}},{"patch":{"a":null,"o":{"y":3}}}])")
        << Json::parse(R"({"o":{"x":1,"y":3}})");
    // The number in the pointer is an index into the list, counted from 0.
    QTest::newRow("set inside a list")
        << Json::parse(R"([{"context":{"l":[{"m":[]}]}},{"set":{"/l/0/m":[1]}}])")
        << Json::parse(R"({"l":[{"m":[1]}]})");
    // The first append finds no list and creates one. The second adds 2 and 3 as single elements
    // and not as a list within the list.
    QTest::newRow("append creates the list")
        << Json::parse(
               R"([{"context":{"o":{}}},{"append":{"/o/items":[1]}},{"append":{"/o/items":[2,3]}}])")
        << Json::parse(R"({"o":{"items":[1,2,3]}})");
    // Index 1 is the middle element, so [1,2,3] becomes [1,3].
    QTest::newRow("remove from object and list")
        << Json::parse(R"([{"context":{"o":{"a":1},"l":[1,2,3]}},{"remove":["/o","/l/1"]}])")
        << Json::parse(R"({"l":[1,3]})");
    // The keys are written in reverse, so the order in the file can't be what counts. Traced: the
    // context gives z, the patch adds a, set makes l = [1], append turns it into [1,2], and remove
    // takes a away again. In any order that removes first, there would be no a to remove.
    QTest::newRow("edits in one step run in order: context, patch, set, append, remove")
        << Json::parse(
               R"([{"remove":["/a"],"append":{"/l":[2]},"set":{"/l":[1]},"patch":{"a":1},"context":{"z":0}}])")
        << Json::parse(R"({"z":0,"l":[1,2]})");
    QTest::newRow("a configuration step keeps the context")
        << Json::parse(R"([{"context":{"a":1}},{"config":{"settings_pin":"1"}}])")
        << Json::parse(R"({"a":1})");
}

void PosSimScenarioTest::edits() {
    QFETCH(Json, steps);
    QFETCH(Json, expected);
    const Scenario scenario = Scenario::fromJson(Json{{"steps", steps}});
    const ScenarioStep& last = scenario.steps().back();
    // The last step holds the configuration itself, so the context is read from the step before
    // it: with two steps, the one at index 0.
    if (last.kind == ScenarioStep::Kind::Config) {
        QCOMPARE_JSON(scenario.steps().at(scenario.steps().size() - 2).data, expected);
        QCOMPARE_JSON(last.data, Json::parse(R"({"settings_pin":"1"})"));
    } else {
        QCOMPARE_JSON(last.data, expected);
    }
}

// The second column is a part of the message and not its whole text. Steps are counted from 1 in
// it, so that the author of a scenario finds the place.
void PosSimScenarioTest::badScenarios_data() {
    QTest::addColumn<Json>("scenario");
    QTest::addColumn<QString>("message");

    QTest::newRow("no steps") << Json::parse(R"({"steps":[]})") << "\"steps\"";
    QTest::newRow("steps not a list") << Json::parse(R"({"steps":{}})") << "\"steps\"";
    QTest::newRow("not an object") << Json::parse("[]") << "JSON object";
    QTest::newRow("name a number") << Json::parse(R"({"name":1,"steps":[{}]})") << "\"name\"";
    QTest::newRow("delay negative")
        << Json::parse(R"({"steps":[{"delay_ms":-1}]})") << "step 1: \"delay_ms\"";
    // The first, empty step is accepted and the error names step 2, so an empty step is valid and
    // the count does not stop at the first.
    QTest::newRow("delay a text") << Json::parse(R"({"steps":[{},{"delay_ms":"5"}]})")
                                  << "step 2: \"delay_ms\"";
    QTest::newRow("context a list")
        << Json::parse(R"({"steps":[{"context":[]}]})") << "step 1: \"context\"";
    // Set doesn't create the way to its target: without "a" there is no place for "b". Only the
    // last part of a pointer may be new.
    QTest::newRow("set into nothing")
        << Json::parse(R"({"steps":[{"set":{"/a/b":1}}]})") << "step 1: no place";
    // A JSON pointer into a document starts with a slash, which this one lacks.
    QTest::newRow("bad pointer") << Json::parse(R"({"steps":[{"set":{"a":1}}]})")
                                 << "step 1: bad JSON pointer";
    QTest::newRow("append to a number")
        << Json::parse(R"({"steps":[{"context":{"a":1},"append":{"/a":[1]}}]})")
        << "step 1: /a is not a list";
    QTest::newRow("append a non-list")
        << Json::parse(R"({"steps":[{"append":{"/a":1}}]})") << "step 1:";
    // Removing something absent is an error and not silently ignored, so a misspelt pointer in a
    // scenario is noticed.
    QTest::newRow("remove what is not there")
        << Json::parse(R"({"steps":[{"remove":["/a"]}]})") << "step 1: nothing to remove";
    QTest::newRow("remove past the end of a list")
        << Json::parse(R"({"steps":[{"context":{"l":[]},"remove":["/l/5"]}]})") << "step 1:";
    // A step is either a configuration or a change of the context. Even an empty patch next to
    // "config" is refused.
    QTest::newRow("config with edits")
        << Json::parse(R"({"steps":[{"config":{},"patch":{}}]})") << "step 1: a configuration step";
    // Step 1 sets /x with no context before it and passes, so a scenario starts from an empty
    // object. It is step 2 that is refused, because its context would end up as a number.
    QTest::newRow("patch turns the context into a text")
        << Json::parse(R"({"steps":[{"set":{"/x":1}},{"context":{"a":1},"set":{"":2}}]})")
        << "step 2:";
    QTest::newRow("images not a list")
        << Json::parse(R"({"images":{},"steps":[{}]})") << "\"images\"";
}

void PosSimScenarioTest::badScenarios() {
    QFETCH(Json, scenario);
    QFETCH(QString, message);
    // QFAIL leaves the function, so a scenario that loads by mistake fails here. Only
    // ScenarioError is caught: any other exception is a failure of the test too.
    try {
        Scenario::fromJson(scenario);
        QFAIL("no error");
    } catch (const ScenarioError& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
    }
}

void PosSimScenarioTest::messages() {
    // A fixed offset of three hours and 250 milliseconds: 12:00:00.250 here is 09:00:00.250 in
    // UTC. Dropping the offset or the milliseconds would shift the instant compared below.
    const QDateTime at(QDate(2025, 3, 1), QTime(12, 0, 0, 250), Qt::OffsetFromUTC, 3 * 3600);
    const Json task =
        tools::possim::contextTask(QStringLiteral("d-1"), Json{{"terminalId", "p"}}, at);
    QCOMPARE_JSON(task.at("method"), Json("create_task"));
    const Json& data = task.at("data");
    QCOMPARE_JSON(data.at("terminal_id"), Json("d-1"));
    QCOMPARE_JSON(data.at("component_key"), Json("vitrel-app"));
    QCOMPARE_JSON(data.at("method"), Json("gs_update_context"));
    QCOMPARE_JSON(data.at("payload"), Json({{"terminalId", "p"}}));
    // The id and the expiry are the sender's choice, so only their types are checked.
    QVERIFY(data.at("id").is_string() && data.at("relative_expiration").is_number_integer());
    // The same instant, with its zone, whatever zone the machine is in.
    const QDateTime created = QDateTime::fromString(
        QString::fromStdString(data.at("created_at").get<std::string>()), Qt::ISODateWithMs);
    // Instants are compared, not texts, so the stamp may be written in another zone as long as it
    // says which.
    QCOMPARE(created.toMSecsSinceEpoch(), at.toMSecsSinceEpoch());

    const Json config =
        tools::possim::configUpdate(QStringLiteral("d-1"), Json{{"settings_pin", "7"}});
    // Unlike a task, this message names the component under "key" and has no id, time or expiry.
    // Comparing the whole object would show an extra field.
    QCOMPARE_JSON(
        config,
        Json::parse(
            R"({"method":"update_config","data":{"terminal_id":"d-1","key":"vitrel-app","data":{"settings_pin":"7"}}})"));
    // Must be the name the display declares for itself. If the two differed, the simulator would
    // wait for an exchange that never comes.
    QCOMPARE(tools::possim::displayExchange(QStringLiteral("d-1")),
             QStringLiteral("d-1-vitrel-app"));
}

void PosSimScenarioTest::envelopeParsing_data() {
    // For a body that is not valid the third column is unused, as the test stops before it.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<Json>("payloads");

    // The first payload is 8 bytes with its newline in the middle, so only the length tells where
    // it ends. The last one ends with the body, without a newline. It isn't JSON and is kept as
    // text.
    QTest::newRow("lengths, payload with a newline inside")
        << QByteArray(
               "{}\n{\"type\":\"event\",\"length\":8}\n{\"a\":\n1}\n{\"type\":\"attachment\","
               "\"length\":3}\nabc")
        << true << Json::parse(R"([{"a":1},"abc"])");
    // Without a length a payload runs to the end of its line.
    QTest::newRow("no lengths") << QByteArray(
                                       "{\"event_id\":\"x\"}\n{\"type\":\"event\"}\n{\"b\":2}\n")
                                << true << Json::parse(R"([{"b":2}])");
    QTest::newRow("header only") << QByteArray("{}") << true << Json::array();
    QTest::newRow("header not JSON") << QByteArray("oops\n{}\n{}") << false << Json();
    QTest::newRow("header a list") << QByteArray("[]\n") << false << Json();
    // One broken item spoils the whole envelope. The items before it are not returned on their
    // own.
    QTest::newRow("item header broken") << QByteArray("{}\n{\"type\":\n{}\n") << false << Json();
    // Only 4 bytes are left where 100 are announced. The envelope is refused and not cut to what
    // is there.
    QTest::newRow("length past the end")
        << QByteArray("{}\n{\"length\":100}\nabc") << false << Json();
    // Treated as if no length were given: the payload runs to the end of its line.
    QTest::newRow("negative length")
        << QByteArray("{}\n{\"length\":-1}\nabc\n") << true << Json::parse(R"(["abc"])");
}

void PosSimScenarioTest::envelopeParsing() {
    QFETCH(QByteArray, body);
    QFETCH(bool, valid);
    QFETCH(Json, payloads);
    const auto parsed = tools::possim::EnvelopeSink::parse(body);
    // Checked before the return and the access below, so parsed is known to hold a value when it
    // is dereferenced.
    QCOMPARE(parsed.has_value(), valid);
    if (!valid) return;
    Json got = Json::array();
    for (const Json& item : parsed->at("items")) got.push_back(item.at("payload"));
    QCOMPARE_JSON(got, payloads);
}

void PosSimScenarioTest::settingsFileAndCommandLine() {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("sim.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The port of the broker is a number here but a text in the settings, so reading the file has
    // to convert it. The scenario path is relative and the image path absolute, to show both ways
    // they are treated.
    file.write(R"({"port": 9000, "amqpPort": 5673, "password": "from-file", "code": "111",
                   "scenario": "s/one.json", "images": "/abs/images", "once": true, "amqpEnabled": false})");
    file.close();

    tools::possim::SimSettings settings;
    // The first argument is the program's name, as in a real command line, and is not taken as an
    // option.
    const auto error =
        settings.parse({QStringLiteral("pos-sim"), QStringLiteral("--settings"), file.fileName(),
                        QStringLiteral("--code"), QStringLiteral("222"),
                        QStringLiteral("--amqp-password"), QStringLiteral("p")});
    QVERIFY2(!error, qPrintable(error.value_or(QString())));
    QCOMPARE(settings.port, quint16(9000));
    QCOMPARE(settings.amqpPort, QStringLiteral("5673"));
    // The file gives the password and the command line doesn't, so the file's value stays. The
    // code is given in both, 111 and 222, and the command line wins.
    QCOMPARE(settings.password, QStringLiteral("from-file"));
    QCOMPARE(settings.code, QStringLiteral("222"));
    QCOMPARE(settings.amqpPassword, QStringLiteral("p"));
    // A relative path counts from the folder of the settings file and not from the working
    // directory, so a settings file works from wherever the simulator is started.
    QCOMPARE(settings.scenarioFile, QDir(dir.path()).filePath(QStringLiteral("s/one.json")));
    QCOMPARE(settings.imagesDir, QStringLiteral("/abs/images"));
    QVERIFY(settings.once);
    QVERIFY(!settings.amqpEnabled);
    // Without a public address the pictures are on the local machine, at the port passed in. Once
    // one is set, the port passed in is ignored, and the slash at its end is not doubled.
    QCOMPARE(settings.imagesBaseUrl(1234), QStringLiteral("http://127.0.0.1:1234/images"));
    settings.publicUrl = QStringLiteral("http://demo:80/");
    QCOMPARE(settings.imagesBaseUrl(1234), QStringLiteral("http://demo:80/images"));
}

// A row gives either arguments or the content of a settings file. Each must be refused on its own,
// with the rest left at the defaults.
void PosSimScenarioTest::badSettings_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("file");

    // Ports end at 65535. Put into the 16-bit field unchecked, 70000 would turn into 4464.
    QTest::newRow("port too big") << QStringList{"--port", "70000"} << QByteArray();
    QTest::newRow("port a word") << QStringList{"--port", "http"} << QByteArray();
    QTest::newRow("empty code") << QStringList{"--code", ""} << QByteArray();
    // The id is a part of the task path, where a slash would split it in two.
    QTest::newRow("POS terminal id with a slash")
        << QStringList{"--pos-terminal", "a/b"} << QByteArray();
    // A token is refused once its full lifetime has passed, so with a lifetime of zero none would
    // ever be accepted.
    QTest::newRow("zero token lifetime") << QStringList{"--token-lifetime", "0"} << QByteArray();
    QTest::newRow("unknown option") << QStringList{"--colour", "red"} << QByteArray();
    QTest::newRow("stray argument") << QStringList{"extra"} << QByteArray();
    QTest::newRow("file: not JSON") << QStringList() << QByteArray("{port:");
    QTest::newRow("file: a list") << QStringList() << QByteArray("[]");
    // Types are strict here: the port must be a number in the file, even though the text would
    // convert.
    QTest::newRow("file: port a text") << QStringList() << QByteArray(R"({"port":"80"})");
    QTest::newRow("file: password a number") << QStringList() << QByteArray(R"({"password":1})");
    QTest::newRow("file: missing")
        << QStringList{"--settings", "/nonexistent/sim.json"} << QByteArray();
}

void PosSimScenarioTest::badSettings() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    // Only rows with content get a file. The row for a missing file brings its own --settings
    // argument and must not get a second one.
    if (!file.isEmpty()) {
        QFile out(dir.filePath(QStringLiteral("sim.json")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        // Closed before parsing, as buffered content might otherwise not be on disk yet.
        out.close();
        arguments << QStringLiteral("--settings") << out.fileName();
    }
    tools::possim::SimSettings settings;
    // A value means an error text was returned. The wording is left open.
    QVERIFY(settings.parse(QStringList{QStringLiteral("pos-sim")} + arguments).has_value());
}

void PosSimScenarioTest::imageGeneratorSkipsBadEntries() {
    QTemporaryDir dir;
    // Two good entries and six bad ones, each wrong in its own way: the path, the kind, the size,
    // the colour, the file ending and the type. The good ones come first here, but each is judged
    // by itself.
    const Json entries = Json::parse(R"([
        {"file": "banner.png", "kind": "banner", "title": "Борщ", "colors": ["#8e1b1b", "#f4c06a"]},
        {"file": "small.png", "kind": "dish", "width": 64, "height": 48},
        {"file": "../escape.png", "kind": "dish"},
        {"file": "shape.png", "kind": "hexagon"},
        {"file": "big.png", "kind": "promo", "width": 100000},
        {"file": "colour.png", "kind": "logo", "colors": ["red"]},
        {"file": "text.jpg", "kind": "logo"},
        "not an object"
    ])");
    const QStringList problems =
        tools::possim::ImageGenerator::generate(entries, dir.filePath(QStringLiteral("img")));
    // One problem for each bad entry, returned as a list instead of stopping at the first.
    QCOMPARE(problems.size(), 6);
    // The banner entry gives no size, so this is the default for its kind. The small picture gives
    // its own.
    QCOMPARE(QImage(dir.filePath(QStringLiteral("img/banner.png"))).size(), QSize(1024, 768));
    QCOMPARE(QImage(dir.filePath(QStringLiteral("img/small.png"))).size(), QSize(64, 48));
    // Together with the count of problems this shows that a refused entry leaves no file behind.
    // QDir::Files doesn't list hidden ones.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("img"))).entryList(QDir::Files).size(), 2);
    // From inside img, "../escape.png" would land right here.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("escape.png"))));
}

void PosSimScenarioTest::imageGeneratorRedrawsOnlyChangedPictures() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("img"));
    Json entries = Json::parse(R"([{"file": "a.png", "kind": "dish", "width": 32, "height": 32},
                                   {"file": "b.png", "kind": "logo", "title": "Щи да каша"}])");
    QVERIFY(tools::possim::ImageGenerator::generate(entries, folder).isEmpty());
    // Marks the files drawn so far.
    for (const char* name : {"a.png", "b.png"}) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        // WriteOnly empties the file, so only the mark is left and it can't be read as a picture
        // any more. That makes a file that was drawn again easy to tell from an untouched one.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // Only the second entry changes. The first stays as it was, though its file on disk is now
    // damaged.
    entries[1]["title"] = "Блинная";
    QVERIFY(tools::possim::ImageGenerator::generate(entries, folder).isEmpty());
    // Still the mark, so the first picture was not drawn again: the entry decides, not the content
    // of the file. The second is a real picture again, in the default size of a logo.
    QCOMPARE(QImage(QDir(folder).filePath(QStringLiteral("a.png"))).isNull(), true);
    QCOMPARE(QImage(QDir(folder).filePath(QStringLiteral("b.png"))).size(), QSize(256, 256));
    // A picture that went missing is drawn again.
    QVERIFY(QFile::remove(QDir(folder).filePath(QStringLiteral("a.png"))));
    QVERIFY(tools::possim::ImageGenerator::generate(entries, folder).isEmpty());
    QCOMPARE(QImage(QDir(folder).filePath(QStringLiteral("a.png"))).size(), QSize(32, 32));
}

// The class with Q_OBJECT is defined in a source file and not in a header, so its moc code has to
// be included below, after the definition.
QTEST_MAIN(PosSimScenarioTest)
#include "possimscenariotest.moc"
