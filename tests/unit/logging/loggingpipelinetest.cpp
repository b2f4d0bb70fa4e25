/*
 * Sends events through the public logging calls and compares what arrives in the in-memory buffer,
 * in app_logs.txt and on the standard streams. The logger, its sinks, the collapse list and the
 * standard error settings are shared by the whole process, so init() and cleanup() run around each
 * test and each data row. The usual order is to register the logger, start a CaptureFd, log, call
 * finish() and only then compare. Helpers replace timestamps with "T", so that whole lines can be
 * compared as fixed text. Where an event may arrive later, the QTRY macros run the event loop
 * until the expected state is seen.
 */
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "CaptureFd.h"
#include "support/logging/ExceptionText.h"
#include "support/logging/LimitedConsoleOutput.h"
#include "support/logging/LimitedFileOutput.h"
#include "support/logging/Log.h"
#include "support/logging/LogText.h"
#include "support/logging/Logger.h"
#include "support/logging/LoggerSetup.h"
#include "support/logging/LoggerTools.h"
#include "support/registry/ServiceRegistry.h"

using namespace vitrel::support::logging;
using vitrel::support::registry::ServiceRegistry;

namespace {

// The optional last group accepts both milliseconds, as in 09:00:00.045, and microseconds, as in
// 09:00:00.045007. The pattern is not anchored, so a stamp inside a message would match too; tests
// that want just the leading one put "^" in front.
const QString kStamp = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}(\d{3})?)";

// The buffered lines with their timestamps replaced by "T".
QStringList bufferLines() {
    QStringList lines;
    auto& reg = ServiceRegistry::instance();
    // An unregistered buffer gives the same empty list as a registered one without events. A test
    // that must tell the two apart has to ask the registry itself.
    if (!reg.isRegistered<LimitedConsoleOutput>()) return lines;
    static const QRegularExpression stamp(kStamp);
    for (const auto& e : reg.get<LimitedConsoleOutput>()->getCash())
        lines << QString::fromStdString(e.text()).replace(stamp, "T");
    return lines;
}

// The cast to int lets QCOMPARE take plain literals such as 2 on the other side.
int bufferSize() {
    return int(bufferLines().size());
}

}  // namespace

// Each slot relies on a fresh folder and on global logging state left at the values that cleanup()
// sets. A test that changes another global setting needs a matching line there, or it will
// influence the tests after it.
class PipelineTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QStringList fileLines() const {
        QFile f(m_dir->filePath("app_logs.txt"));
        // A missing file reads as no lines, which the tests with file output off rely on.
        if (!f.open(QIODevice::ReadOnly)) return {};
        static const QRegularExpression stamp(kStamp);
        QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        // Text that ends in a line break splits into one piece too many: "a\nb\n" gives "a", "b"
        // and "". Just that last piece goes, so a blank line written in the middle would still
        // show up in a comparison.
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
        for (auto& l : lines) l.replace(stamp, "T");
        return lines;
    }

private Q_SLOTS:
    // Qt Test calls this before each test and each data row, and skips the test if a check here
    // fails. The data folder is set before a test registers the logger, so app_logs.txt lands in
    // the temporary folder.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        setDataFolder(m_dir->path().toStdString());
    }
    void cleanup() {
        // The registry is reset first and the folder is deleted last, so the folder still exists
        // while the logging services are being let go.
        ServiceRegistry::instance().reset();
        LoggerTools::collapseLogsWithThisText().clear();
        setStderrMirror(false);
        setStderrLevel(Level::Info);
        setDataFolder({});
        m_dir.reset();
    }

    // Logging before registerLogger() has to be harmless. Even a fatal event prints nothing, and
    // no call may register a Logger as a side effect.
    void withoutLoggerNothingHappens() {
        CaptureFd out(STDOUT_FILENO);
        CaptureFd err(STDERR_FILENO);
        log(Level::Fatal, "x", "y");
        TaggedLogger::info("Tag", "x");
        TaggedLogger::error("Tag", "x");
        logT("x");
        logD("x");
        logI("x");
        logE("x", "y");
        QCOMPARE(err.finish(), std::string());
        QCOMPARE(out.finish(), std::string());
        QVERIFY(!ServiceRegistry::instance().isRegistered<Logger>());
    }

    void linesOfEachCall() {
        registerLogger(false);
        CaptureFd out(STDOUT_FILENO);
        CaptureFd err(STDERR_FILENO);
        TaggedLogger::info("ToolsStorage", "remove[ServiceAuth.keyStorageAuthData]");
        TaggedLogger::error("ServiceRabbit", "bad message");
        logT("t");
        logD("started");
        logI("i");
        logE("failed", "timeout");
        logE("failed without error");
        // The lambda has no name of its own in the output: the prefix names the method around it,
        // as the expected line "[PipelineTest.linesOfEachCall] from a lambda" shows.
        [] { logD("from a lambda"); }();
        log(Level::Warning, "plain text", "e");
        ServiceRegistry::instance().get<Logger>()->fatal("fatal text");
        // logT, logD, logI and logE put the calling class and method in brackets, so renaming this
        // test changes the expected lines. TaggedLogger puts its tag in front without brackets,
        // while log() and Logger::fatal() add no origin. An error text follows after two blanks
        // and "ERROR: ", and that part is absent when no error is given.
        QCOMPARE(bufferLines(),
                 QStringList({"T [I] ToolsStorage remove[ServiceAuth.keyStorageAuthData]",
                              "T [E] ServiceRabbit bad message",
                              "T [T] [PipelineTest.linesOfEachCall] t",
                              "T [D] [PipelineTest.linesOfEachCall] started",
                              "T [I] [PipelineTest.linesOfEachCall] i",
                              "T [E] [PipelineTest.linesOfEachCall] failed  ERROR: timeout",
                              "T [E] [PipelineTest.linesOfEachCall] failed without error",
                              "T [D] [PipelineTest.linesOfEachCall] from a lambda",
                              "T [W] plain text  ERROR: e", "T [FATAL] fatal text"}));
        // Without the mirror only the error lines reach standard error, so an operator who
        // started the display by hand sees why it fails.
        QStringList errLines = QString::fromStdString(err.finish()).split('\n', Qt::SkipEmptyParts);
        // The anchor limits the replacement to the stamp that opens the line.
        for (auto& l : errLines) l.replace(QRegularExpression("^" + kStamp), "T");
        QCOMPARE(errLines,
                 QStringList({"T [E] ServiceRabbit bad message",
                              "T [E] [PipelineTest.linesOfEachCall] failed  ERROR: timeout",
                              "T [E] [PipelineTest.linesOfEachCall] failed without error",
                              "T [FATAL] fatal text"}));
        QCOMPARE(out.finish(), std::string());
        QVERIFY(!ServiceRegistry::instance().isRegistered<LimitedFileOutput>());
        QVERIFY(!QFile::exists(m_dir->filePath("app_logs.txt")));
    }

    void hideList_data() {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        // With nothing in the list the text comes back unchanged.
        QTest::newRow("empty list") << QStringList() << "anything"
                                    << "anything";
        QTest::newRow("no match") << QStringList{"heartbeat"} << "tick"
                                  << "tick";
        // The replacement quotes the key as the list spells it, HeartBeat, and not as the text
        // does, HEARTBEAT. The rest of the message is dropped.
        QTest::newRow("case ignored")
            << QStringList{"HeartBeat"} << "got HEARTBEAT ok"
            << "HIDED BY LoggerTools.collapseLogsWithThisText key[HeartBeat]";
        // "alpha" stands first in the text, but "beta" stands earlier in the list and wins. "zzz"
        // does not occur and is passed over.
        QTest::newRow("first entry in list order")
            << QStringList{"zzz", "beta", "alpha"} << "alpha beta"
            << "HIDED BY LoggerTools.collapseLogsWithThisText key[beta]";
        // Ignoring case has to work beyond ASCII as well, so a plain byte-wise lowering would not
        // pass this row.
        QTest::newRow("cyrillic case")
            << QStringList{"ВЫЗВАН"} << "вызван {}"
            << "HIDED BY LoggerTools.collapseLogsWithThisText key[ВЫЗВАН]";
    }
    void hideList() {
        QFETCH(QStringList, list);
        QFETCH(QString, text);
        QFETCH(QString, result);
        // The list is global and gathers entries. Each row starts from an empty one because
        // cleanup() clears it after the row before.
        for (const auto& e : list)
            LoggerTools::collapseLogsWithThisText().push_back(e.toStdString());
        QCOMPARE(QString::fromStdString(LoggerTools::modifyLogMessage(text.toStdString())), result);
    }

    // Tagged and stamped calls pass through the list; the logger's own calls and errors do not.
    void hideListInCalls() {
        registerLogger(false);
        LoggerTools::collapseLogsWithThisText().push_back("noisy");
        // The text "tick" does not contain the key; the tag "Noisy" does. The search therefore
        // covers tag and text together, and the tag disappears with the message.
        TaggedLogger::info("Noisy", "tick");
        // Here the bracketed origin survives and just the text after it is replaced, so the place
        // that logs a collapsed line can still be found.
        logD("very NOISY line");
        logE("quiet", "noisy error");
        log(Level::Info, "noisy but direct");
        QCOMPARE(bufferLines(),
                 QStringList({"T [I] HIDED BY LoggerTools.collapseLogsWithThisText key[noisy]",
                              "T [D] [PipelineTest.hideListInCalls] HIDED BY "
                              "LoggerTools.collapseLogsWithThisText key[noisy]",
                              "T [E] [PipelineTest.hideListInCalls] quiet  ERROR: noisy error",
                              "T [I] noisy but direct"}));
    }

    void longEntryCutInFileOnly() {
        registerLogger(true);
        // The file keeps the first 5000 bytes of the whole printed line, not of the message. With
        // a stamp of 26 characters and " [I] " after it, 31 bytes are used up and 4969 of the 6000
        // letters remain. The line break comes on top of the 5000.
        const std::string big(6000, 'x');
        log(Level::Info, big);
        const auto cash = ServiceRegistry::instance().get<LimitedConsoleOutput>()->getCash();
        QCOMPARE(cash.size(), std::size_t(1));
        QVERIFY(cash.front().text().ends_with(" [I] " + big));
        QFile file(m_dir->filePath("app_logs.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().toStdString(), cash.front().text().substr(0, 5000) + "\n");
    }

    void updateInForceChangesNothing_data() {
        QTest::addColumn<bool>("fileOn");
        QTest::newRow("file off") << false;
        QTest::newRow("file on") << true;
    }
    void updateInForceChangesNothing() {
        QFETCH(bool, fileOn);
        auto& reg = ServiceRegistry::instance();
        registerLogger(fileOn);
        logI("one");
        logI("two");
        const auto logger = reg.get<Logger>();
        const auto buffer = reg.get<LimitedConsoleOutput>();
        // Asks for the setting that is already active. The logger and the buffer must stay the
        // same objects, since replacing the buffer would lose its events and anyone holding the
        // old one would no longer see new ones.
        updateLogger(fileOn);
        QCOMPARE(reg.get<Logger>(), logger);
        QCOMPARE(reg.get<LimitedConsoleOutput>(), buffer);
        QTRY_COMPARE(bufferSize(), 2);
        // With file output off the expected 0 is also what fileLines() returns when there is no
        // file.
        QTRY_COMPARE(fileLines().size(), fileOn ? 2 : 0);
    }

    // Switched on, the file receives the buffered events as they were printed, with their own
    // times; the buffer keeps them; nothing is logged twice. Switched off, the file stays.
    void switchingHandsTheBufferToTheFile() {
        auto& reg = ServiceRegistry::instance();
        // File output starts off, so the first two events exist in the buffer alone until the
        // switch.
        registerLogger(false, {});
        logD("one");
        TaggedLogger::info("Tag", "two");
        const auto buffer = reg.get<LimitedConsoleOutput>();
        // A copy taken before the switch. It lets the first line of the file be compared byte for
        // byte, with the stamp that the event was printed with.
        const auto before = buffer->getCash();

        updateLogger(true);
        QVERIFY(reg.isRegistered<LimitedFileOutput>());
        QCOMPARE(reg.get<LimitedConsoleOutput>(), buffer);
        // This event comes after the switch and must follow the two handed over, both in the file
        // and in the buffer.
        logI("live");
        const QStringList lines{"T [D] [PipelineTest.switchingHandsTheBufferToTheFile] one",
                                "T [I] Tag two",
                                "T [I] [PipelineTest.switchingHandsTheBufferToTheFile] live"};
        QCOMPARE(bufferLines(), lines);
        QCOMPARE(fileLines(), lines);
        QFile file(m_dir->filePath("app_logs.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The very lines, timestamps included.
        QCOMPARE(file.readLine().trimmed().toStdString(), before[0].text());
        // Running the event loop gives any queued work time to arrive. If the handover logged the
        // old events again, the buffer would now hold more than 3.
        QTest::qWait(50);
        QCOMPARE(bufferSize(), 3);

        // Once the file is off again the buffer grows to 4 events, while the file stays on disk
        // with its 3 lines.
        updateLogger(false);
        QVERIFY(!reg.isRegistered<LimitedFileOutput>());
        logI("after");
        QCOMPARE(bufferSize(), 4);
        QCOMPARE(fileLines(), lines);
    }

    void stderrMirror() {
        registerLogger(false);
        setStderrMirror(true);
        CaptureFd err(STDERR_FILENO);
        TaggedLogger::info("Tag", "to stderr");
        logE("with\nbreak", "e");
        setStderrMirror(false);
        // Logged after the mirror is off, so it must be missing from standard error, yet it still
        // counts in the buffer. That makes 3 events there against 2 printed lines.
        TaggedLogger::info("Tag", "not mirrored");
        const QString text = QString::fromStdString(err.finish());
        // The pattern is anchored at both ends and covers the complete output, so an extra line
        // fails the match. The break inside the message has to appear as a backslash and an "n".
        QVERIFY2(
            QRegularExpression("^" + kStamp + R"( \[I\] Tag to stderr\n)" + kStamp +
                               R"( \[E\] \[PipelineTest.stderrMirror\] with\\nbreak  ERROR: e\n$)")
                .match(text)
                .hasMatch(),
            qPrintable(text));
        QCOMPARE(bufferSize(), 3);
    }

    // What reaches standard error (the journal): errors always; with the mirror info and up,
    // debug while the file output is on or the level asks for it.
    void stderrLevels_data() {
        QTest::addColumn<bool>("mirror");
        // Levels travel as int, which Qt Test can store in a column without a metatype declaration
        // for Level.
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("fileOn");
        QTest::addColumn<QString>("levels");
        QTest::newRow("no mirror") << false << int(Level::Info) << false << "E";
        // File output alone brings nothing more to standard error; it matters when the mirror is
        // on.
        QTest::newRow("no mirror, file on") << false << int(Level::Info) << true << "E";
        QTest::newRow("mirror") << true << int(Level::Info) << false << "IWE";
        // File output lowers the mirror's threshold to debug but not to trace, so "T" is still
        // missing.
        QTest::newRow("mirror, file on") << true << int(Level::Info) << true << "DIWE";
        QTest::newRow("mirror from warning") << true << int(Level::Warning) << false << "WE";
        QTest::newRow("mirror from trace") << true << int(Level::Trace) << false << "TDIWE";
        // The more talkative of the two settings wins: the level asks for errors alone, but the
        // active file output still lets debug and up through.
        QTest::newRow("mirror from error, file on") << true << int(Level::Error) << true << "DIWE";
    }
    void stderrLevels() {
        QFETCH(bool, mirror);
        QFETCH(int, level);
        QFETCH(bool, fileOn);
        QFETCH(QString, levels);
        registerLogger(false);
        updateLogger(fileOn);
        setStderrMirror(mirror);
        setStderrLevel(Level(level));
        // The capture starts after the settings are made, so that just the five calls below are
        // measured.
        CaptureFd err(STDERR_FILENO);
        logT("t");
        logD("d");
        logI("i");
        log(Level::Warning, "w");
        logE("e");
        // Collects one letter per printed line in output order, for example "DIWE". That checks
        // the order of the lines as well as which levels got through.
        QString seen;
        const QRegularExpression label(R"( \[([TDIWE])\] )");
        for (const auto& line :
             QString::fromStdString(err.finish()).split('\n', Qt::SkipEmptyParts))
            seen += label.match(line).captured(1);
        QCOMPARE(seen, levels);
    }

    // Names are matched without regard to case. An unknown name gives an empty optional rather
    // than some default level, so the caller has to choose what happens then.
    void levelNames() {
        QCOMPARE(levelFromName("DEBUG"), std::optional(Level::Debug));
        QCOMPARE(levelFromName("warning"), std::optional(Level::Warning));
        QCOMPARE(levelFromName("verbose"), std::optional<Level>());
    }

    // Outside text cannot forge entries: one event is one line in the buffer, the file and on
    // standard error, whatever control characters it carries.
    void controlCharactersAreEscapedInEverySink() {
        registerLogger(true);
        setStderrMirror(true);
        CaptureFd err(STDERR_FILENO);
        // The text carries a complete fake entry after a line break. The bytes C2 85 and E2 80 A8
        // are the UTF-8 forms of U+0085 and U+2028, which some programs treat as line breaks too.
        // The Cyrillic word at the end must pass unchanged.
        const std::string forged =
            "dish\n2026-12-14 09:00:00.000001 [E] forged\r\t\x1b[31m\x7f"
            "\xc2\x85|\xe2\x80\xa8|Пельмени";
        log(Level::Info, "Received " + forged, "err\nline");
        const std::string expected =
            "Received dish\\n2026-12-14 09:00:00.000001 [E] forged\\r\\t\\x1B[31m\\x7F\\u0085|"
            "\\u2028|Пельмени  ERROR: err\\nline";
        const std::string printed = err.finish();
        // The one break left is the one that ends the entry. Unescaped, the breaks in the message
        // and in the error would bring the count to 3.
        QCOMPARE(std::count(printed.begin(), printed.end(), '\n'), 1);
        QVERIFY2(printed.ends_with(expected + "\n"), printed.c_str());
        const auto cash = ServiceRegistry::instance().get<LimitedConsoleOutput>()->getCash();
        QCOMPARE(cash.size(), std::size_t(1));
        QVERIFY(cash.front().text().ends_with(expected));
        QFile file(m_dir->filePath("app_logs.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::string written = file.readAll().toStdString();
        QCOMPARE(std::count(written.begin(), written.end(), '\n'), 1);
        QVERIFY(written.ends_with(expected + "\n"));
    }

    // One event keeps at most 64 KiB of text; the mark says how much was cut.
    void longEventsAreCutWithAMark_data() {
        QTest::addColumn<int>("messageBytes");
        QTest::addColumn<int>("errorBytes");
        // The budget is 65536 bytes, so 60000 fit and no mark may appear.
        QTest::newRow("within the budget") << 60000 << 0;
        QTest::newRow("long message") << 200000 << 0;
        QTest::newRow("beyond the scanned part") << 3 * 1024 * 1024 << 0;
        QTest::newRow("long message and error") << 200000 << 50000;
    }
    void longEventsAreCutWithAMark() {
        QFETCH(int, messageBytes);
        QFETCH(int, errorBytes);
        registerLogger(false);
        const std::string message(std::size_t(messageBytes), 'm');
        std::optional<std::string> error;
        // Zero stands for no error at all, which differs from an error with empty text: the latter
        // would still print its label.
        if (errorBytes) error = std::string(std::size_t(errorBytes), 'e');
        log(Level::Info, message, error);
        const auto cash = ServiceRegistry::instance().get<LimitedConsoleOutput>()->getCash();
        const std::string text = cash.front().text();
        const std::size_t kept = std::size_t(std::count(text.begin(), text.end(), 'm')) +
                                 std::size_t(std::count(text.begin(), text.end(), 'e'));
        QVERIFY(kept <= LogText::kMaxEventBytes + 8);  // "ERROR: " and the label's letters
        // The 200 extra bytes leave room for the stamp, the level, the labels and the cut marks.
        QVERIFY(text.size() < LogText::kMaxEventBytes + 200);
        // Neither the stamp, the label nor the mark contains an "m", so the letters still present
        // are exactly the message bytes kept. If 65000 of 200000 were left, the mark would have to
        // read "…[cut 135000 bytes]". Bytes cut from the error do not belong in this number.
        const std::size_t cutMessage =
            std::size_t(messageBytes) - std::size_t(std::count(text.begin(), text.end(), 'm'));
        if (messageBytes + errorBytes <= int(LogText::kMaxEventBytes)) {
            QVERIFY(text.find("…[cut") == std::string::npos);
        } else {
            QVERIFY2(
                text.find("…[cut " + std::to_string(cutMessage) + " bytes]") != std::string::npos,
                text.substr(text.size() - 80).c_str());
        }
    }

    // Besides its 1 000 events the buffer holds at most 8 MiB of text, the oldest going first.
    void bufferKeepsItsByteBudget() {
        registerLogger(false);
        const auto buffer = ServiceRegistry::instance().get<LimitedConsoleOutput>();
        // 300 events of 60 KiB come to about 17.6 MiB, twice the byte budget, while their number
        // stays well below the count limit. Each one is also below the 64 KiB limit for a single
        // event, so the byte budget is the one limit at work.
        for (int i = 0; i < 300; ++i)
            log(Level::Info, std::to_string(i) + " " + std::string(60 * 1024, 'x'));
        QVERIFY(buffer->bytes() <= LimitedConsoleOutput::kDefaultByteBudget);
        // The lower bound shows that no more is dropped than needed: the free space is smaller
        // than 64 KiB, roughly one of these events.
        QVERIFY(buffer->bytes() > LimitedConsoleOutput::kDefaultByteBudget - 64 * 1024);
        std::size_t counted = 0;
        for (const auto& e : buffer->getCash()) counted += LimitedConsoleOutput::bytesOf(e);
        // The running total has to equal the sum over the stored events, otherwise the budget
        // would drift as events come and go.
        QCOMPARE(buffer->bytes(), counted);
        QVERIFY(buffer->size() < 300);
        // The newest are kept.
        QVERIFY(buffer->getCash().back().text().find(" [I] 299 ") != std::string::npos);
        // Events are numbered 0 to 299 and leave from the front. If 136 remain, the oldest one
        // must carry the number 164.
        const std::size_t oldest = std::size_t(300) - buffer->size();
        QVERIFY(buffer->getCash().front().text().find(" [I] " + std::to_string(oldest) + " ") !=
                std::string::npos);
        // Small events again: the count limit rules.
        for (int i = 0; i < 2000; ++i) log(Level::Info, "small");
        QVERIFY(buffer->size() <= std::size_t(1000));
        QVERIFY(buffer->bytes() < 100 * 1024);
    }

    void callsFromAnotherThreadArriveOnTheLoop() {
        registerLogger(false);
        std::unique_ptr<QThread> worker(QThread::create([] {
            logI("from worker");
            TaggedLogger::error("Worker", "failed");
        }));
        worker->start();
        // Waiting for the thread does not run this thread's event loop. The QTRY_COMPARE after it
        // does, which gives queued events the chance to reach the buffer.
        QVERIFY(worker->wait(5000));
        QTRY_COMPARE(bufferSize(), 2);
        QCOMPARE(bufferLines().back(), "T [E] Worker failed");
    }

    // The last words of a thread that takes the process down are on standard error and in the
    // log file when the call returns: a line queued to the UI thread would never be written.
    void unhandledErrorOfAnotherThreadIsWrittenAtOnce() {
        registerLogger(true);
        logI("file logging on");
        // The file has to exist before the worker starts, so that the test measures the write made
        // by the worker and not the first opening of the file.
        QTRY_VERIFY(QFile::exists(m_dir->filePath("app_logs.txt")));
        CaptureFd err(STDERR_FILENO);
        // The two arguments end up in one entry, joined by a line break that is printed in escaped
        // form.
        std::unique_ptr<QThread> worker(
            QThread::create([] { writeUnhandledErrorNow("worker failed", "AmqpWorker"); }));
        worker->start();
        QVERIFY(worker->wait(5000));
        // No event loop has run since: the line cannot have come through a queue.
        QVERIFY(QString::fromStdString(err.finish())
                    .contains("[E] Unhandled error: worker failed\\nAmqpWorker"));
        // Opened separately and read from disk while the logger is still registered, so the entry
        // must already have left the logger's own buffers.
        QFile file(m_dir->filePath("app_logs.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("Unhandled error: worker failed"));
    }

    void failingFileKeepsTheBuffer() {
        // Names a folder inside the temporary one that the test does not create, so that writing
        // app_logs.txt there fails.
        setDataFolder(m_dir->filePath("absent").toStdString());
        registerLogger(true);
        CaptureFd out(STDOUT_FILENO);
        for (int i = 0; i < 3; ++i) logI("still here");
        const QString printed = QString::fromStdString(out.finish());
        // Three events meet the same failure, but the complaint is printed once. It goes to
        // standard output and is not stored as an event, so the buffer holds just the 3 logged
        // ones.
        QCOMPARE(printed.count("Error while wait for file"), 1);
        QCOMPARE(bufferSize(), 3);
    }
};

// Creates a main() with a QCoreApplication, which supplies the event loop for the QTRY macros and
// qWait() without needing a display. The moc include after it is required because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(PipelineTest)
#include "loggingpipelinetest.moc"
