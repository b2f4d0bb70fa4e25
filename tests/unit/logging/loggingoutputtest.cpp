/*
 * Exercises the log outputs against a real temporary folder: the in-memory buffer, the log file
 * with its trimming and cutting, the reading of lines, and the behaviour when the file cannot be
 * written. The data folder is process-wide state, so init points it at a fresh folder before each
 * test and cleanup unsets it again. Most tests write events through LimitedFileOutput and then
 * compare the raw bytes on disk. The failure tests also capture standard output, to count the
 * error reports.
 */
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "CaptureFd.h"
#include "support/logging/FileSource.h"
#include "support/logging/LimitedConsoleOutput.h"
#include "support/logging/LimitedFileOutput.h"
#include "support/logging/LoggerSetup.h"
#include "support/logging/OutputEvent.h"

using namespace vitrel::support::logging;

namespace {

OutputEvent entry(const std::string& text) {
    return {Level::Info, {text}};
}

// The upper bound is excluded: rows(0, 500) gives "row 0" to "row 499", 500 rows.
QStringList rows(int from, int to) {
    QStringList list;
    for (int i = from; i < to; ++i) list << QStringLiteral("row %1").arg(i);
    return list;
}

}  // namespace

class OutputTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // The file name has to match the one LimitedFileOutput uses inside the data folder, or the
    // tests would look at a different file.
    QString logPath() const { return m_dir->filePath("app_logs.txt"); }
    // Replaces the content of the log. The file is closed on return, so the bytes are on disk
    // before the code under test opens it.
    void writeLog(const QByteArray& bytes) {
        QFile f(logPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that is missing or cannot be opened reads as empty. It is opened without text
    // translation, so CRLF and LF stay distinguishable.
    QByteArray readLog() const {
        QFile f(logPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The line end also follows the last row, as in the file the output writes.
    static QByteArray joinRows(const QStringList& lines, const char* end = "\n") {
        QByteArray bytes;
        for (const auto& l : lines) bytes += l.toUtf8() + end;
        return bytes;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the log of another.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        setDataFolder(m_dir->path().toStdString());
    }
    // Runs after a failed test as well. The folder is unset before resetting m_dir deletes it from
    // disk.
    void cleanup() {
        setDataFolder({});
        m_dir.reset();
    }

    void bufferTrim_data() {
        QTest::addColumn<int>("events");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("oldest");
        QTest::newRow("at capacity") << 1000 << 1000 << 0;
        // Event 1001 exceeds the capacity of 1000 and the buffer falls to 900, so events 0 to 100
        // go. Another 100 events fill it again at 1101, and event 1102 trims it once more: 1102 -
        // 900 = 202 is then the oldest.
        QTest::newRow("1001st drops 101") << 1001 << 900 << 101;
        QTest::newRow("refilled to capacity") << 1101 << 1000 << 101;
        QTest::newRow("second trim") << 1102 << 900 << 202;
    }
    void bufferTrim() {
        QFETCH(int, events);
        QFETCH(int, remaining);
        QFETCH(int, oldest);
        LimitedConsoleOutput buffer;
        // Each text is the event's own index, so the text at the front equals the number of events
        // dropped.
        for (int i = 0; i < events; ++i) buffer.output(entry(std::to_string(i)));
        const auto cash = buffer.getCash();
        QCOMPARE(int(cash.size()), remaining);
        QCOMPARE(cash.front().text(), std::to_string(oldest));
        QCOMPARE(cash.back().text(), std::to_string(events - 1));
    }

    void fileAppendsEntries() {
        LimitedFileOutput out;
        out.output(entry("first"));
        out.output({Level::Error, {"two\nlines"}});
        out.output(entry("Вызван"));
        QCOMPARE(readLog(), QByteArray("first\ntwo\nlines\nВызван\n"));
        QVERIFY(out.fileSource());
        // The counter goes up once per event here: the second event spans two lines, so the file
        // has four lines but the counter says 3.
        QCOMPARE(out.fileSource()->rowCounter(), 3);
        QVERIFY(!out.isSilent());
    }

    // The row counter of an existing file is recounted when the output locates it.
    void fileTrim_data() {
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<int>("appended");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("counter");
        // 501 rows are cut to 400: rows 101 to 499 are 399, and the new one makes 400. The limit
        // itself is allowed, which is why 499 + 1 stays whole.
        QTest::newRow("500 rows + 1 keeps the newest 400")
            << joinRows(rows(0, 500)) << 1 << (rows(101, 500) << "new 0") << 400;
        QTest::newRow("499 rows + 1 is not trimmed")
            << joinRows(rows(0, 499)) << 1 << (rows(0, 499) << "new 0") << 500;
        QTest::newRow("CRLF rows are counted and rewritten with LF")
            << joinRows(rows(0, 500), "\r\n") << 1 << (rows(101, 500) << "new 0") << 400;
        // The first append leaves 400 rows, the next 100 bring them to 500, and the last one trims
        // again. Of 602 rows in all the first 202 are gone, leaving 298 old and 102 new.
        QTest::newRow("trimmed again after 100 more") << joinRows(rows(0, 500)) << 102 << [] {
            QStringList l = rows(202, 500);
            for (int i = 0; i < 102; ++i) l << QStringLiteral("new %1").arg(i);
            return l;
        }() << 400;
    }
    void fileTrim() {
        QFETCH(QByteArray, existing);
        QFETCH(int, appended);
        QFETCH(QStringList, expected);
        QFETCH(int, counter);
        writeLog(existing);
        LimitedFileOutput out;
        for (int i = 0; i < appended; ++i) out.output(entry("new " + std::to_string(i)));
        QCOMPARE(readLog(), joinRows(expected));
        QCOMPARE(out.fileSource()->rowCounter(), counter);
        // Trimming may leave no other file beside the log.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"app_logs.txt"});
    }

    void customSettings() {
        // The settings are 5 rows, 3 characters per entry and a share of 0.4 to drop. The sixth
        // entry exceeds 5 rows, and 5 - 0.4 * 5 = 3 rows remain, each cut to "abc".
        LimitedFileOutput out({5, 3, 0.4});
        for (int i = 0; i < 6; ++i) out.output(entry("abcdef" + std::to_string(i)));
        QCOMPARE(readLog(), QByteArray("abc\nabc\nabc\n"));
    }

    void entryCut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("expected");
        QTest::newRow("6000 ascii") << QString(6000, 'a') << 5000 << QString(5000, 'a');
        QTest::newRow("exactly the maximum") << QString(5000, 'a') << 5000 << QString(5000, 'a');
        // Each of these letters takes two bytes in UTF-8, so a cut by bytes would keep only 2500
        // of them.
        QTest::newRow("cyrillic counted by characters")
            << QString(6000, QChar(0x44F)) << 5000 << QString(5000, QChar(0x44F));
        // The emoji is four bytes in UTF-8 and two units in a QString, but counts as one
        // character: a maximum of 2 keeps five bytes.
        QTest::newRow("never splits a character")
            << QString::fromUtf8("a😀b") << 2 << QString::fromUtf8("a😀");
    }
    void entryCut() {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(LimitedFileOutput::cutEntry(text.toStdString(), max)),
                 expected);
    }

    void fileLines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("no final break") << QByteArray("a\nb") << QStringList{"a", "b"};
        QTest::newRow("final break") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        // CRLF is one break, and a lone CR or LF is one each, so the two LFs after "c" enclose an
        // empty line.
        QTest::newRow("mixed breaks")
            << QByteArray("a\r\nb\rc\n\nd") << QStringList{"a", "b", "c", "", "d"};
        // One break makes one empty line, whereas an empty file has no lines at all.
        QTest::newRow("lone break") << QByteArray("\n") << QStringList{""};
        QTest::newRow("malformed utf-8 replaced")
            << QByteArray("ok\n\xff\xfe x\n")
            << QStringList{"ok", QString::fromUtf8("\uFFFD\uFFFD x")};
    }
    void fileLines() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        writeLog(bytes);
        FileSource source(logPath().toStdString());
        QStringList got;
        for (const auto& l : source.readLines()) got << QString::fromStdString(l);
        QCOMPARE(got, lines);
        // Counting and reading must agree on what a line is, for every kind of break above.
        QCOMPARE(int(source.countLines()), int(lines.size()));
    }

    // A log that does not exist yet is a normal state: it gives no lines and no error report.
    void missingFileReadsEmpty() {
        FileSource source(logPath().toStdString());
        CaptureFd out(STDOUT_FILENO);
        QVERIFY(source.readLines().empty());
        QCOMPARE(out.finish(), std::string());
    }

    // A disk that fails prints once to standard output; later events are dropped quietly and
    // nothing is thrown.
    void failingDisk_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("no data folder") << "unset"
                                        << QStringList{
                                               "Error while wait for file the application "
                                               "data folder is not set "};
        QTest::newRow("missing folder")
            << "missing" << QStringList{"Error while wait for file no such folder: "};
        QTest::newRow("log path is a folder")
            << "dir" << QStringList{"Error while reading file: ", "Error while writing file: "};
        QTest::newRow("disk full")
            << "full"
            << QStringList{"Error while reading file: ",
                           "Error while writing file: No space left on device"};
        QTest::newRow("read-only folder")
            << "readonly" << QStringList{"Error while writing file: "};
    }
    // The setup changes the folder prepared by init before the output is created. Messages are
    // compared by their beginning only, since what follows can hold paths or system texts.
    void failingDisk() {
        QFETCH(QString, setup);
        QFETCH(QStringList, printed);
        if (setup == "unset") setDataFolder({});
        if (setup == "missing") setDataFolder(m_dir->filePath("absent").toStdString());
        if (setup == "dir") QVERIFY(QDir(m_dir->path()).mkdir("app_logs.txt"));
        if (setup == "full") {
            if (!QFile::exists("/dev/full")) QSKIP("no /dev/full here");
            // The log path becomes a link to /dev/full, a Linux device on which every write fails
            // with "No space left on device".
            QVERIFY(QFile::link("/dev/full", logPath()));
        }
        if (setup == "readonly") {
            // Root may write in spite of the permission bits, so the expected failure would not
            // occur.
            if (::geteuid() == 0) QSKIP("permissions do not bind root");
            QVERIFY(QFile::setPermissions(m_dir->path(),
                                          QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }

        LimitedFileOutput out;
        CaptureFd first(STDOUT_FILENO);
        out.output(entry("one"));
        const QStringList lines =
            QString::fromStdString(first.finish()).split('\n', Qt::SkipEmptyParts);
        // The sizes are compared first because the loop indexes lines by the positions in printed.
        QCOMPARE(lines.size(), printed.size());
        for (int i = 0; i < printed.size(); ++i)
            QVERIFY2(lines[i].startsWith(printed[i]), qPrintable(lines[i]));
        QVERIFY(out.isSilent());

        CaptureFd second(STDOUT_FILENO);
        for (int i = 0; i < 3; ++i) out.output(entry("more"));
        QCOMPARE(second.finish(), std::string());
        // Deleting entries in a folder needs write permission on it, so that is given back before
        // cleanup runs.
        if (setup == "readonly")
            QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner);
    }

    // A file held by another program (here: a folder that is gone) loses the event and is
    // reported once; later events wait out the back-off, then the file is tried again and
    // written as soon as it can be.
    void failingFileIsRetriedWithBackOff() {
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        const QString folder = m_dir->filePath("later");
        setDataFolder(folder.toStdString());
        // The output reads its time from now by reference, so the test moves the clock by changing
        // the variable and never sleeps. The empty braces keep the default settings.
        LimitedFileOutput out({}, [&now] { return now; });

        CaptureFd failing(STDOUT_FILENO);
        out.output(entry("lost"));
        QVERIFY(out.isSilent());
        QCOMPARE(out.retryDelay(), LimitedFileOutput::kRetryInitial);
        out.output(entry("dropped in the back-off"));
        // Advancing by exactly the delay is enough for a new attempt. That attempt fails too,
        // which doubles the delay and makes this the third event lost.
        now += LimitedFileOutput::kRetryInitial;
        out.output(entry("tried, still failing"));
        QCOMPARE(out.retryDelay(), 2 * LimitedFileOutput::kRetryInitial);
        // One report for the whole outage.
        QCOMPARE(QString::fromStdString(failing.finish()).count("Error while wait for file"), 1);
        QCOMPARE(out.dropped(), std::size_t(3));

        QVERIFY(QDir().mkpath(folder));
        out.output(entry("still in the back-off"));
        // The folder exists again, but the event arrives before the delay has passed, so no
        // attempt is made and the file is not created. This is the fourth lost event, counted in
        // the message below.
        QVERIFY(!QFile::exists(folder + "/app_logs.txt"));
        now += 2 * LimitedFileOutput::kRetryInitial;
        CaptureFd recovering(STDOUT_FILENO);
        out.output(entry("written"));
        out.output(entry("and the next"));
        QVERIFY(!out.isSilent());
        QVERIFY2(QString::fromStdString(recovering.finish())
                     .contains("Log file writable again; 4 events were not written"),
                 "");
        QFile file(folder + "/app_logs.txt");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("written\nand the next\n"));

        // The back-off doubles up to its maximum.
        QVERIFY(QDir(folder).removeRecursively());
        CaptureFd again(STDOUT_FILENO);
        for (int i = 0; i < 12; ++i) {
            out.output(entry("x"));
            // Moving on by exactly the current delay turns every pass into a real attempt. Twelve
            // failures allow at least eleven doublings, by which time the maximum must be reached.
            now += out.retryDelay();
        }
        QCOMPARE(out.retryDelay(), LimitedFileOutput::kRetryMaximum);
        // The recovery ended the first outage, so this one is reported anew, but again only once.
        QCOMPARE(QString::fromStdString(again.finish()).count("Error while"), 1);
    }
};

QTEST_GUILESS_MAIN(OutputTest)
#include "loggingoutputtest.moc"
