#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <memory>

#include "CaptureFd.h"
#include "support/logging/ExceptionText.h"
#include "support/logging/LimitedConsoleOutput.h"
#include "support/logging/LimitedFileOutput.h"
#include "support/logging/Log.h"
#include "support/logging/LogReplay.h"
#include "support/logging/Logger.h"
#include "support/logging/LoggerSetup.h"
#include "support/logging/LoggerTools.h"
#include "support/registry/ServiceRegistry.h"

using namespace vitrel::support::logging;
using vitrel::support::registry::ServiceRegistry;

namespace {

const QString kStamp = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}(\d{3})?)";

// The buffered lines with their timestamps replaced by "T".
QStringList bufferLines() {
    QStringList lines;
    auto& reg = ServiceRegistry::instance();
    if (!reg.isRegistered<LimitedConsoleOutput>()) return lines;
    static const QRegularExpression stamp(kStamp);
    for (const auto& e : reg.get<LimitedConsoleOutput>()->getCash())
        lines << QString::fromStdString(e.text()).replace(stamp, "T");
    return lines;
}

int bufferSize() {
    return int(bufferLines().size());
}

}  // namespace

class PipelineTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QStringList fileLines() const {
        QFile f(m_dir->filePath("app_logs.txt"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        static const QRegularExpression stamp(kStamp);
        QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
        for (auto& l : lines) l.replace(stamp, "T");
        return lines;
    }

private Q_SLOTS:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        setDataFolder(m_dir->path().toStdString());
    }
    void cleanup() {
        ServiceRegistry::instance().reset();
        LoggerTools::collapseLogsWithThisText().clear();
        setStderrMirror(false);
        setDataFolder({});
        m_dir.reset();
    }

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
        [] { logD("from a lambda"); }();
        log(Level::Warning, "plain text", "e");
        ServiceRegistry::instance().get<Logger>()->fatal("fatal text");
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
        QTest::newRow("empty list") << QStringList() << "anything"
                                    << "anything";
        QTest::newRow("no match") << QStringList{"heartbeat"} << "tick"
                                  << "tick";
        QTest::newRow("case ignored")
            << QStringList{"HeartBeat"} << "got HEARTBEAT ok"
            << "HIDED BY LoggerTools.collapseLogsWithThisText key[HeartBeat]";
        QTest::newRow("first entry in list order")
            << QStringList{"zzz", "beta", "alpha"} << "alpha beta"
            << "HIDED BY LoggerTools.collapseLogsWithThisText key[beta]";
        QTest::newRow("cyrillic case")
            << QStringList{"ВЫЗВАН"} << "вызван {}"
            << "HIDED BY LoggerTools.collapseLogsWithThisText key[ВЫЗВАН]";
    }
    void hideList() {
        QFETCH(QStringList, list);
        QFETCH(QString, text);
        QFETCH(QString, result);
        for (const auto& e : list)
            LoggerTools::collapseLogsWithThisText().push_back(e.toStdString());
        QCOMPARE(QString::fromStdString(LoggerTools::modifyLogMessage(text.toStdString())), result);
    }

    // Tagged and stamped calls pass through the list; the logger's own calls and errors do not.
    void hideListInCalls() {
        registerLogger(false);
        LoggerTools::collapseLogsWithThisText().push_back("noisy");
        TaggedLogger::info("Noisy", "tick");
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
        updateLogger(fileOn);
        QCOMPARE(reg.get<Logger>(), logger);
        QCOMPARE(reg.get<LimitedConsoleOutput>(), buffer);
        QVERIFY(!reg.isRegistered<LogReplay>());
        QTRY_COMPARE(bufferSize(), 2);
        QTRY_COMPARE(fileLines().size(), fileOn ? 2 : 0);
    }

    void switchingReplaysTheBuffer() {
        auto& reg = ServiceRegistry::instance();
        registerLogger(false, {});
        logD("one");
        TaggedLogger::info("Tag", "two");

        updateLogger(true);
        // Rebuilt at once, replayed later on the event loop.
        QVERIFY(reg.isRegistered<LimitedFileOutput>());
        QCOMPARE(bufferSize(), 0);
        logI("live");
        const QStringList replayed{"T [I] T [D] [PipelineTest.switchingReplaysTheBuffer] one",
                                   "T [I] T [I] Tag two"};
        QTRY_COMPARE(bufferSize(), 3);
        QCOMPARE(bufferLines(),
                 QStringList{"T [I] [PipelineTest.switchingReplaysTheBuffer] live"} + replayed);
        QCOMPARE(fileLines(), bufferLines());

        // Off again: the file stays as it is, the buffer is rebuilt and replayed once more.
        updateLogger(false);
        QVERIFY(!reg.isRegistered<LimitedFileOutput>());
        QTRY_COMPARE(bufferSize(), 3);
        QCOMPARE(bufferLines().front(),
                 "T [I] T [I] [PipelineTest.switchingReplaysTheBuffer] live");
        QCOMPARE(fileLines().size(), 3);
    }

    // A second switch while a replay is under way loses no line and repeats none.
    void switchingDuringReplay() {
        registerLogger(false);
        for (int i = 0; i < 5; ++i) log(Level::Info, "line " + std::to_string(i));
        updateLogger(true);
        // The first tick of the replay (a busy loop may let a second one through), then the
        // switch back while lines are still waiting.
        QDeadlineTimer deadline(5000);
        while (bufferSize() < 1 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        QVERIFY(bufferSize() >= 1);
        updateLogger(false);
        QTRY_COMPARE(bufferSize(), 5);
        QTest::qWait(50);  // no line may come twice
        const QStringList lines = bufferLines();
        QCOMPARE(lines.size(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(lines.filter(QStringLiteral("T [I] line %1").arg(i)).size(), 1);
    }

    void stderrMirror() {
        registerLogger(false);
        setStderrMirror(true);
        CaptureFd err(STDERR_FILENO);
        TaggedLogger::info("Tag", "to stderr");
        logE("with\nbreak", "e");
        setStderrMirror(false);
        TaggedLogger::info("Tag", "not mirrored");
        const QString text = QString::fromStdString(err.finish());
        QVERIFY(
            QRegularExpression("^" + kStamp + R"( \[I\] Tag to stderr\n)" + kStamp +
                               R"( \[E\] \[PipelineTest.stderrMirror\] with\nbreak  ERROR: e\n$)")
                .match(text)
                .hasMatch());
        QCOMPARE(bufferSize(), 3);
    }

    void callsFromAnotherThreadArriveOnTheLoop() {
        registerLogger(false);
        std::unique_ptr<QThread> worker(QThread::create([] {
            logI("from worker");
            TaggedLogger::error("Worker", "failed");
        }));
        worker->start();
        QVERIFY(worker->wait(5000));
        QTRY_COMPARE(bufferSize(), 2);
        QCOMPARE(bufferLines().back(), "T [E] Worker failed");
    }

    // The last words of a thread that takes the process down are on standard error and in the
    // log file when the call returns: a line queued to the UI thread would never be written.
    void unhandledErrorOfAnotherThreadIsWrittenAtOnce() {
        registerLogger(true);
        logI("file logging on");
        QTRY_VERIFY(QFile::exists(m_dir->filePath("app_logs.txt")));
        CaptureFd err(STDERR_FILENO);
        std::unique_ptr<QThread> worker(
            QThread::create([] { writeUnhandledErrorNow("worker failed", "AmqpWorker"); }));
        worker->start();
        QVERIFY(worker->wait(5000));
        // No event loop has run since: the line cannot have come through a queue.
        QVERIFY(QString::fromStdString(err.finish())
                    .contains("[E] Unhandled error: worker failed\nAmqpWorker"));
        QFile file(m_dir->filePath("app_logs.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("Unhandled error: worker failed"));
    }

    void failingFileKeepsTheBuffer() {
        setDataFolder(m_dir->filePath("absent").toStdString());
        registerLogger(true);
        CaptureFd out(STDOUT_FILENO);
        for (int i = 0; i < 3; ++i) logI("still here");
        const QString printed = QString::fromStdString(out.finish());
        QCOMPARE(printed.count("Error while wait for file"), 1);
        QCOMPARE(bufferSize(), 3);
    }
};

QTEST_GUILESS_MAIN(PipelineTest)
#include "loggingpipelinetest.moc"
