// The logs viewer's decisions: reading printed lines into entries (request lines of both
// directions and the error form, lines with breaks, malformed lines), the include and exclude
// chips, the search with its marks, the headings and the export text.

#include <QAbstractItemModelTester>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "support/debug/DebugPayload.h"
#include "support/format/Json.h"
#include "support/logging/Log.h"
#include "support/logging/LoggerSetup.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/debug/DebugText.h"
#include "ui/debug/LogEntriesModel.h"
#include "ui/debug/LogEntry.h"
#include "ui/debug/ScreenLogsModel.h"

using namespace vitrel;
using ui::debug::LogEntry;

namespace {

// Turns parsed JSON back into text, so a table row can state the expected headers or body as a
// plain string. An absent value gives an empty string, the same as "nothing expected"; callers
// that need to tell the two apart test the optional first, as readsLines does.
QString jsonText(const std::optional<support::format::Json>& value) {
    return value ? QString::fromStdString(support::format::dumpJson(*value)) : QString();
}

// Six fraction digits, the long form of the stamp. The rows built on it expect "10:11:12" as their
// time, so a change here has to be carried into those rows.
const QString kTs = "2026-12-15 10:11:12.123456";

}  // namespace

// The tests climb from the parts to the whole: LogEntry::fromLine on single lines, then
// ScreenLogsModel fed through openLines with lists made by the test, then the model's own open()
// reading what the real logger wrote. Qt Test pairs each `_data` slot with the slot of the same
// name. The logger, its data folder and the service registry belong to the process, so the one
// test that touches them puts them back before it ends.
class LogsViewerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Kind 0 is an ordinary line and kind 1 a request line. An empty display is not compared, and
    // headers and body are compared for kind 1 only, so in the other rows these columns are just
    // filled in.
    void readsLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("headers");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("error");

        QTest::newRow("tagged info") << kTs + " [I] ToolsStorage get[key]" << 0 << "10:11:12"
                                     << "ToolsStorage get[key]"
                                     << "I"
                                     << ""
                                     << ""
                                     << ""
                                     << "" << false;
        // With three fraction digits the stamp is 23 characters long and the level letter stands
        // at index 25; with six digits it is 26 long and the letter stands at 28. The reader
        // therefore cannot rely on one fixed column.
        QTest::newRow("warning, three fraction digits")
            << "2026-12-15 10:11:12.123 [W] Link down" << 0 << "10:11:12"
            << "Link down"
            << "W"
            << ""
            << ""
            << ""
            << "" << false;
        // The printed label wins over the column where six fraction digits would put it.
        QTest::newRow("info starting with W, three digits")
            << "2026-12-15 10:11:12.123 [I] Waiting for broker" << 0 << "10:11:12"
            << "Waiting for broker"
            << "I"
            << ""
            << ""
            << ""
            << "" << false;
        // No stamp and no label: the time stays empty and the level falls back to E. That colours
        // the entry red but does not set its error flag.
        QTest::newRow("short line without timestamp") << "twenty characters !!" << 0 << ""
                                                      << "twenty characters !!"
                                                      << "E"
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << "" << false;
        // The label is still read, but a line with a break gets no time and is displayed whole,
        // stamp included.
        QTest::newRow("line with a break")
            << kTs + " [I] first\nsecond" << 0 << "" << kTs + " [I] first\nsecond"
            << "I"
            << ""
            << ""
            << ""
            << "" << false;
        QTest::newRow("outgoing request")
            << kTs +
                   " [I] Request => [POST https://h.test/api/v1/connect] "
                   "headers[{\"content-type\":\"application/json\",\"authorization\":\"***\"}] "
                   "data[{\"terminal_id\":\"t-1\"}]"
            << 1 << "10:11:12"
            << ""
            << "I"
            << "=> POST https://h.test/api/v1/connect"
            << ""
            << "{\"content-type\":\"application/json\",\"authorization\":\"***\"}"
            << "{\"terminal_id\":\"t-1\"}" << false;
        // Headers that are not JSON stay as the text they were. The body has brackets of its own,
        // so reading must not stop at the first closing one: data[[1,[2]]] gives [1,[2]].
        QTest::newRow("response with text headers")
            << kTs +
                   " [I] Request <= [GET https://h.test/a?x=1] code[200] headers[content-type: "
                   "application/json; x-id: 7] data[[1,[2]]]"
            << 1 << "10:11:12"
            << ""
            << "I"
            << "<= GET https://h.test/a?x=1"
            << "200"
            << "content-type: application/json; x-id: 7"
            << "[1,[2]]" << false;
        // The error form prints the address twice and puts the headers before the code. The entry
        // still holds one address, and its code is the bare number.
        QTest::newRow("error response")
            << kTs +
                   " [E] Request <= [GET https://h.test/b] ERROR 404 headers[{\"accept\":\"*/*\"}] "
                   "[GET https://h.test/b] code[404] data[{\"message\":\"not found\"}]"
            << 1 << "10:11:12"
            << ""
            << "E"
            << "<= GET https://h.test/b"
            << "404"
            << "{\"accept\":\"*/*\"}"
            << "{\"message\":\"not found\"}" << true;
        QTest::newRow("map text form as headers")
            << kTs +
                   " [I] Request <= [GET https://h.test/c] code[503] headers[{server: x, via: y}] "
                   "data[busy]"
            << 1 << "10:11:12"
            << ""
            << "I"
            << "<= GET https://h.test/c"
            << "503"
            << "{\"server\":\"x\",\"via\":\"y\"}"
            << "busy" << true;
        // The opening words alone make it a request entry. With no brackets to read, its address,
        // code, headers and body stay empty and reading does not fail.
        QTest::newRow("request word without brackets")
            << kTs + " [I] Request <= data lost" << 1 << "10:11:12"
            << ""
            << "I"
            << ""
            << ""
            << ""
            << "" << false;
    }

    void readsLines() {
        QFETCH(QString, line);
        QFETCH(int, kind);
        QFETCH(QString, time);
        QFETCH(QString, display);
        QFETCH(QString, level);
        QFETCH(QString, url);
        QFETCH(QString, code);
        QFETCH(QString, headers);
        QFETCH(QString, body);
        QFETCH(bool, error);
        const LogEntry entry = LogEntry::fromLine(line, false);
        QCOMPARE(int(entry.kind), kind);
        // The raw line has to survive reading unchanged, because the export text is put together
        // from it.
        QCOMPARE(entry.raw, line);
        QCOMPARE(entry.time, time);
        // An empty column means that the row says nothing about the display text, not that the
        // text must be empty.
        if (!display.isEmpty()) QCOMPARE(entry.display, display);
        QCOMPARE(QString(entry.level), level);
        QCOMPARE(entry.url, url);
        QCOMPARE(entry.code.value_or(QString()), code);
        if (kind == 1) {
            // Parsed as JSON where it reads as such, else kept as text.
            QCOMPARE(
                entry.headersJson ? jsonText(entry.headersJson) : entry.headers.value_or(QString()),
                headers);
            QCOMPARE(entry.bodyJson ? jsonText(entry.bodyJson) : entry.body, body);
        }
        QCOMPARE(entry.error, error);
        QCOMPARE(entry.levelColor(), level == "E"   ? QColor(Qt::red)
                                     : level == "W" ? QColor(Qt::yellow)
                                                    : QColor(Qt::white));
    }

    // The second address and the ERROR word add no nodes to the tree. With an empty filter nothing
    // is left out of the text, so a header shows as its own "name: value" and a body that is not
    // JSON stands right after its title.
    void requestTreeHoldsCodeHeadersAndBody() {
        const LogEntry entry = LogEntry::fromLine(
            kTs +
                " [E] Request <= [GET https://h.test/b] ERROR 500 headers[{\"accept\":\"*/*\"}] "
                "[GET https://h.test/b] code[500] data[oops]",
            false);
        const auto payload = entry.requestPayload();
        QStringList names;
        for (const auto& item : payload.getItems()) names << QString::fromStdString(item.name());
        QCOMPARE(names, (QStringList{"Code", "Headers", "Body"}));
        QVERIFY(QString::fromStdString(payload.toFilteredText("")).contains("accept: */*"));
        QVERIFY(QString::fromStdString(payload.toFilteredText("")).contains("Body: oops"));
    }

    // One model goes through all the steps, so chip states and the search carry over from one to
    // the next. A step put in between changes the counts of those after it.
    void filtersFollowTheChipsAndTheSearch() {
        ui::debug::ScreenLogsModel model;
        // Watches the signals the filtered model sends while rows come and go, and reports a
        // broken sequence as a failure of this test.
        QAbstractItemModelTester tester(model.entries(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setChips({"Request", "ToolsStorage", ""});
        // Oldest line first, as a buffer fills; the model lists them the other way round.
        const QStringList buffer{
            kTs + " [I] ToolsStorage put[ServiceAuth.keyStorageAuthData]",
            kTs + " [I] Request => [GET https://h.test/x] headers[{}] data[]",
            kTs +
                " [E] Request <= [GET https://h.test/x] ERROR 404 headers[{}] [GET "
                "https://h.test/x] code[404] data[{\"m\":\"request failed\"}]",
        };
        model.openLines(buffer, {"2026-12-14 09:00:00.000001 [I] ToolsStorage old session line"},
                        500);

        // Newest first, then the file's heading and lines, then the closing heading.
        const auto& all = model.allEntries();
        // Six entries: three buffered lines, the file's heading, its one line and the closing
        // heading.
        QCOMPARE(int(all.size()), 6);
        QCOMPARE(all[0].raw, buffer[2]);
        QCOMPARE(all[2].raw, buffer[0]);
        QCOMPARE(all[3].display, QString("Old session logs\nLines count[1]\nMax Cash Size[500]"));
        QVERIFY(all[4].fromFile);
        // The five counted here are the entries above this heading, the file's own heading among
        // them.
        QCOMPARE(all[5].display, QString("Logs End\nLines count[5]\nMax Cash Size[1000]"));

        // "request" is included from the start: the headings and other lines are hidden.
        QCOMPARE(model.chipStates(), (QStringList{"include", "", ""}));
        QCOMPARE(model.entries()->rowCount(), 2);

        model.tapChip(0);  // included -> nothing
        QCOMPARE(model.chipStates(), (QStringList{"", "", ""}));
        QCOMPARE(model.entries()->rowCount(), 6);

        // Excluding "ToolsStorage" hides the buffered put line and the file's line: 6 - 2 = 4, the
        // two requests and both headings.
        model.longPressChip(1);  // nothing -> excluded
        QCOMPARE(model.chipStates(), (QStringList{"", "exclude", ""}));
        QCOMPARE(model.entries()->rowCount(), 4);

        model.tapChip(0);
        model.longPressChip(0);  // included -> nothing, not excluded
        QCOMPARE(model.chipStates(), (QStringList{"", "exclude", ""}));
        model.tapChip(1);  // excluded -> nothing
        QCOMPARE(model.entries()->rowCount(), 6);

        model.setSearch("404");
        QCOMPARE(model.entries()->rowCount(), 1);
        QCOMPARE(model.entries()
                     ->data(model.entries()->index(0), ui::debug::LogEntriesModel::ErrorRole)
                     .toBool(),
                 true);
        // The open bracket has to be taken as a plain character; read as a pattern it would be an
        // unfinished set.
        model.setSearch("PUT[");  // stored lower-case, marked whatever the case
        QCOMPARE(model.search(), QString("put["));
        QCOMPARE(model.entries()->rowCount(), 1);
        const QString shown =
            model.entries()
                ->data(model.entries()->index(0), ui::debug::LogEntriesModel::TextRole)
                .toString();
        QVERIFY(shown.contains("<b><span style=\"background-color:#ff0000\">put[</span></b>"));
        model.setSearch("");

        // Export takes every entry, shown or not, each followed by a line break.
        QString expected;
        for (const auto& entry : all) expected += entry.raw + "\n";
        QCOMPARE(model.exportText(), expected);
    }

    // After the log-file switch is turned on the file holds the session's events too: each
    // event is listed once, with the time it happened, and only older lines come from the file.
    void eachEventOnceAfterTheFileIsSwitchedOn() {
        QTemporaryDir dir;
        support::logging::setDataFolder(dir.path().toStdString());
        auto& registry = support::registry::ServiceRegistry::instance();
        {
            // The inner block closes the file, and so writes it out, before the logger gets to the
            // same path.
            QFile old(dir.filePath("app_logs.txt"));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("2026-12-14 09:00:00.000001 [I] earlier session\n");
        }
        // The logger starts with the file switched off, so the first two events happen before the
        // switch and the third after it. All three must come out of open() once.
        support::logging::registerLogger(false);
        support::logging::logI("before the switch");
        support::logging::logD("also before");
        support::logging::updateLogger(true);
        support::logging::logI("after the switch");

        ui::debug::ScreenLogsModel model;
        model.open();
        QStringList texts;
        for (const auto& entry : model.allEntries()) texts << entry.display;
        // filter() matches parts of strings, so a size of 1 means that exactly one entry contains
        // the text.
        QCOMPARE(texts.filter("before the switch").size(), 1);
        QCOMPARE(texts.filter("also before").size(), 1);
        QCOMPARE(texts.filter("after the switch").size(), 1);
        QCOMPARE(texts.filter("earlier session").size(), 1);
        // Three of this session, the heading, one of the earlier session, the closing heading.
        QCOMPARE(int(texts.size()), 6);
        // Three session events come first, which puts the file's heading at index 3. Its count of
        // 1 shows that the session's own lines in the file were left out.
        QVERIFY(texts[3].startsWith("Old session logs\nLines count[1]"));
        // Services are dropped while the temporary folder still exists, and the data folder is
        // then unset, so later tests do not point at a removed directory.
        registry.reset();
        support::logging::setDataFolder({});
    }

    void bodyIsCutAndMarked_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("shown");
        // 300 characters lie between the two limits, so the same text is cut when closed and whole
        // when open.
        QTest::newRow("cut to 200") << QString(300, 'a') << false << "" << QString(200, 'a');
        QTest::newRow("2000 when open") << QString(300, 'a') << true << "" << QString(300, 'a');
        // The text is escaped but the marks around it are not, so escaping the finished string as
        // a whole would spoil the marks. Each mark keeps the spelling of the text, "Get" and
        // "GET", and not that of the search.
        QTest::newRow("marks ignore case, text escaped")
            << "Get <x> GET" << false << "get"
            << "<b><span style=\"background-color:#ff0000\">Get</span></b> &lt;x&gt; "
               "<b><span style=\"background-color:#ff0000\">GET</span></b>";
    }

    void bodyIsCutAndMarked() {
        QFETCH(QString, text);
        QFETCH(bool, expanded);
        QFETCH(QString, search);
        QFETCH(QString, shown);
        QCOMPARE(ui::debug::LogEntriesModel::bodyText(LogEntry::title(text), expanded, search),
                 shown);
    }

    // A full buffer and a full log file, filtered again at every key of a search: run by hand
    // (`logsviewertest filteringAFullBuffer -iterations 50`) for the figure; ctest runs it once.
    void filteringAFullBuffer() {
        QStringList buffer;
        QStringList file;
        // Every third line is a response, 334 of the 1000, and the other 666 are storage lines.
        // Both %1 places in a response take the same number.
        for (int i = 0; i < 1000; ++i)
            buffer
                << kTs +
                       (i % 3
                            ? QString(" [I] ToolsStorage get[key%1]").arg(i)
                            : QString(
                                  " [I] Request <= [GET https://h.test/api/v1/tasks/%1] code[200] "
                                  "headers[content-type: application/json] data[{\"id\":%1}]")
                                  .arg(i));
        for (int i = 0; i < 500; ++i) file << kTs + QString(" [W] old line %1").arg(i);
        ui::debug::ScreenLogsModel model;
        model.setChips({"Request", "ToolsStorage", ""});
        // Each round opens the lines anew, which replaces the earlier entries; otherwise the total
        // below would grow with the number of iterations.
        QBENCHMARK {
            model.openLines(buffer, file, 500);
            for (const char* typed : {"t", "ta", "tas", "task", "tasks/9", ""})
                model.setSearch(typed);
        }
        // 1000 + 500 lines and two headings. The total counts entries whether or not the chips and
        // the search show them.
        QCOMPARE(model.totalCount(), 1502);
    }
};

// No window is made here, so a core application is enough; QColor works without a GUI one.
QTEST_GUILESS_MAIN(LogsViewerTest)
#include "logsviewertest.moc"
