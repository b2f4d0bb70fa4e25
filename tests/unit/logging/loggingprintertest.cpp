/*
 * Checks the text that SupportPrinter makes of a LogEvent: timestamp, level label, message and
 * optional error. print() stamps the line itself, so its test matches the stamp by shape and
 * compares just the rest. formatTime() and line() accept a moment, so their tests use
 * localMoment() and compare the complete text.
 */
#include <QDateTime>
#include <QRegularExpression>
#include <QtTest>

#include "support/logging/LogEvent.h"
#include "support/logging/SupportPrinter.h"

using namespace vitrel::support::logging;

// Lets Level be stored in a test data column and read back with QFETCH.
Q_DECLARE_METATYPE(vitrel::support::logging::Level)

class PrinterTest : public QObject {
    Q_OBJECT

    static std::chrono::system_clock::time_point localMoment(int msec, int extraMicros) {
        // The parts are taken as local time because the printer writes local time. The expected
        // text therefore holds in whatever time zone the test runs.
        const QDateTime at(QDate(2024, 3, 5), QTime(7, 8, 9, msec), Qt::LocalTime);
        return std::chrono::system_clock::time_point(
            std::chrono::milliseconds(at.toMSecsSinceEpoch()) +
            std::chrono::microseconds(extraMicros));
    }

private Q_SLOTS:
    void line_data() {
        QTest::addColumn<Level>("level");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("error");  // null: no error attached
        QTest::addColumn<QString>("tail");   // the line after the timestamp and the blank

        QTest::newRow("trace") << Level::Trace << "a" << QString() << "[T] a";
        QTest::newRow("debug") << Level::Debug << "[ServiceRabbit.start] go" << QString()
                               << "[D] [ServiceRabbit.start] go";
        QTest::newRow("info tagged") << Level::Info << "ToolsStorage remove[key]" << QString()
                                     << "[I] ToolsStorage remove[key]";
        QTest::newRow("warning") << Level::Warning << "w" << QString() << "[W] w";
        QTest::newRow("error with error") << Level::Error << "[A.b] failed"
                                          << "boom"
                                          << "[E] [A.b] failed  ERROR: boom";
        // An empty literal becomes an empty QString that is not null, so an error is attached. The
        // label is printed with nothing after its blank.
        QTest::newRow("empty error text") << Level::Error << "x"
                                          << ""
                                          << "[E] x  ERROR: ";
        QTest::newRow("fatal") << Level::Fatal << "f" << QString() << "[FATAL] f";
        // The printer leaves line breaks as they are; it does no escaping of its own.
        QTest::newRow("embedded break")
            << Level::Info << "one\ntwo\r\nthree" << QString() << "[I] one\ntwo\r\nthree";
        QTest::newRow("cyrillic") << Level::Info << "Вызван {\"a\":1}" << QString()
                                  << "[I] Вызван {\"a\":1}";
    }
    void line() {
        QFETCH(Level, level);
        QFETCH(QString, message);
        QFETCH(QString, error);
        QFETCH(QString, tail);

        LogEvent event{level, message.toStdString(), std::nullopt};
        // A null QString stands for an event without an error, as opposed to one with empty text.
        if (!error.isNull()) event.error = error.toStdString();
        SupportPrinter printer;
        const auto lines = printer.print(event);
        QCOMPARE(lines.size(), std::size_t(1));

        // The dot must also match line breaks, or the row with an embedded break would not match
        // as a whole. Group 2 is the optional microseconds, so the text after the stamp is group
        // 3.
        static const QRegularExpression shape(
            R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}(\d{3})?) (.*)$)",
            QRegularExpression::DotMatchesEverythingOption);
        const auto match = shape.match(QString::fromStdString(lines.front()));
        QVERIFY2(match.hasMatch(), lines.front().c_str());
        QCOMPARE(match.captured(3), tail);
    }

    void timestamp_data() {
        QTest::addColumn<int>("msec");
        QTest::addColumn<int>("micros");
        QTest::addColumn<QString>("expected");
        // Microseconds are left out when they are zero, so the fraction has 3 digits here and 6 in
        // the rows below.
        QTest::newRow("whole millisecond") << 45 << 0 << "2024-03-05 07:08:09.045";
        QTest::newRow("microseconds shown") << 45 << 7 << "2024-03-05 07:08:09.045007";
        // 120 microseconds are padded to "000120" in full; neither leading nor trailing zeros are
        // dropped.
        QTest::newRow("trailing zero kept") << 0 << 120 << "2024-03-05 07:08:09.000120";
        QTest::newRow("last microsecond") << 999 << 999 << "2024-03-05 07:08:09.999999";
    }
    void timestamp() {
        QFETCH(int, msec);
        QFETCH(int, micros);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(SupportPrinter::formatTime(localMoment(msec, micros))),
                 expected);
    }

    void lineAtGivenMoment() {
        // The error is given in the braces, so the event is complete before printing and the full
        // line can be compared.
        const LogEvent event{Level::Error, "m", "e"};
        QCOMPARE(SupportPrinter::line(event, localMoment(1, 0)),
                 std::string("2024-03-05 07:08:09.001 [E] m  ERROR: e"));
    }
};

QTEST_GUILESS_MAIN(PrinterTest)
#include "loggingprintertest.moc"
