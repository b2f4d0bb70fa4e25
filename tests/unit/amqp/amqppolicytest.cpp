// The pure parts of the live-feed connection: connection names, the reconnect budget, the
// back-off after it, port parsing, error kinds and the product's default timings.

#include <QtTest>
#include <array>
#include <cmath>
#include <limits>
#include <set>

#include "app/services/amqp/AmqpService.h"
#include "app/services/amqp/ConnectionNames.h"
#include "app/services/amqp/ReconnectBackoff.h"
#include "app/services/amqp/ReconnectBudget.h"
#include "support/amqp/AmqpError.h"
#include "support/amqp/AmqpSettings.h"

using namespace std::chrono_literals;
using vitrel::app::services::AmqpServiceTimings;
using vitrel::app::services::ConnectionNames;
using vitrel::app::services::ReconnectBackoff;
using vitrel::app::services::ReconnectBudget;
using vitrel::support::amqp::AmqpError;
using vitrel::support::amqp::AmqpErrorKind;
using vitrel::support::amqp::AmqpSettings;

// Data-driven tests come in pairs: the slot ending in _data fills a table, and the slot of the
// same name runs once per row. No state is kept between tests. Each builds its own budget,
// back-off or settings object, so tests can be added or reordered freely.
class AmqpPolicyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void connectionNameHasRandomPrefixFromAlphabet() {
        const std::string name = ConnectionNames::unique("vitrel-app");
        // Eight random characters, an underscore and the ten of "vitrel-app" make 19, and the
        // configured name stays readable at the end.
        QCOMPARE(name.size(), std::size_t(8 + 1 + 10));
        QCOMPARE(name.substr(8), std::string("_vitrel-app"));
        for (char c : name.substr(0, 8)) {
            QVERIFY2(ConnectionNames::kAlphabet.find(c) != std::string_view::npos,
                     std::string(1, c).c_str());
        }
    }

    void connectionNamesDifferForTheSameConfiguredName() {
        std::set<std::string> names;
        // With 62 symbols in eight places there are about 2.2e14 prefixes, so a chance repeat
        // among 1000 names is a matter of billionths. A smaller set means that the generator
        // repeats itself.
        for (int i = 0; i < 1000; ++i) names.insert(ConnectionNames::unique("vitrel-app"));
        QCOMPARE(names.size(), std::size_t(1000));
    }

    void randomStringUsesTheWholeAlphabetEvenly() {
        // 62 symbols over 62 000 draws: every symbol appears, none far from 1000 times.
        std::mt19937 generator(42);
        std::map<char, int> counts;
        // The prefix length of eight gives 7750 strings, or 62 000 characters in all.
        for (int i = 0; i < 62000 / ConnectionNames::kRandomLength; ++i) {
            for (char c : ConnectionNames::randomString(generator)) ++counts[c];
        }
        QCOMPARE(ConnectionNames::kAlphabet.size(), std::size_t(62));
        // Counts are keyed by character, so a symbol listed twice in the alphabet would leave
        // fewer than 62 keys even though the alphabet's size is right.
        QCOMPARE(counts.size(), std::size_t(62));
        // Chance moves a count of 1000 by about 31, so a margin of 200 is passed only by a real
        // bias, such as a plain remainder favouring the first symbols.
        for (const auto& [c, n] : counts) QVERIFY2(n > 800 && n < 1200, std::string(1, c).c_str());
    }

    void budgetAllowsFourReconnectionsThenStops() {
        ReconnectBudget budget;
        QCOMPARE(budget.left(), 5);
        QList<bool> decisions;
        for (int i = 0; i < 6; ++i) decisions << budget.spend();
        // A budget of five gives four reconnections, because the fifth spend already answers
        // false. The sixth checks that a used-up budget keeps refusing instead of wrapping round.
        QCOMPARE(decisions, (QList<bool>{true, true, true, true, false, false}));
        QVERIFY(budget.spent());
    }

    void successRestoresTheFullBudget() {
        ReconnectBudget budget;
        budget.spend();
        budget.spend();
        budget.spend();
        QCOMPARE(budget.left(), 2);
        budget.restore();
        QCOMPARE(budget.left(), 5);
        // Without the restore, the two left would allow a single reconnection, so counting four
        // shows that the budget is full again and not merely topped up.
        int reconnections = 0;
        while (budget.spend()) ++reconnections;
        QCOMPARE(reconnections, 4);
    }

    void unlimitedBudgetNeverStops() {
        ReconnectBudget budget(ReconnectBudget::kUnlimited);
        for (int i = 0; i < 100; ++i) QVERIFY(budget.spend());
        // The unlimited value is a marker and not a large count: a hundred spends leave it
        // unchanged.
        QCOMPARE(budget.left(), ReconnectBudget::kUnlimited);
    }

    void backoffDoublesUpToTheCap() {
        ReconnectBackoff backoff;
        QList<qint64> delays;
        for (int i = 0; i < 7; ++i) delays << backoff.next().count();
        // Each next() returns the current delay and then doubles it. The fifth would be 80000 ms
        // and is cut to 60000, where the series stays.
        QCOMPARE(delays, (QList<qint64>{5000, 10000, 20000, 40000, 60000, 60000, 60000}));
        // Rounds go on counting after the cap is reached, and a reset clears them together with
        // the delay.
        QCOMPARE(backoff.rounds(), 7);
        backoff.reset();
        QCOMPARE(backoff.rounds(), 0);
        QCOMPARE(backoff.next(), 5000ms);
    }

    // Full jitter: every draw lands between zero and the scheduled wait, both ends reachable.
    void jitterStaysWithinTheScheduledWait_data() {
        QTest::addColumn<quint64>("draw");
        QTest::addColumn<qint64>("scheduled");
        QTest::addColumn<qint64>("wait");
        constexpr quint64 top = std::numeric_limits<quint64>::max();
        QTest::newRow("lowest draw") << quint64(0) << qint64(1500) << qint64(0);
        QTest::newRow("highest draw") << top << qint64(1500) << qint64(1500);
        // The draw is read as a fraction of the 64-bit range: 2^63 is one half, which turns 1500
        // ms into 750, and 2^62 in the next row is a quarter, which turns 1000 into 250.
        QTest::newRow("half") << (quint64(1) << 63) << qint64(1500) << qint64(750);
        QTest::newRow("quarter") << (quint64(1) << 62) << qint64(1000) << qint64(250);
        // A draw 4096 below the maximum takes far less than a billionth of a millisecond off 1500.
        // Simply cutting off the fraction would give 1499, so the row pins the full wait.
        QTest::newRow("just below the top")
            << top - (quint64(1) << 12) << qint64(1500) << qint64(1500);
        QTest::newRow("cap") << top << qint64(60000) << qint64(60000);
        QTest::newRow("one millisecond") << top << qint64(1) << qint64(1);
        QTest::newRow("zero scheduled") << top << qint64(0) << qint64(0);
        // A negative schedule counts as zero even with the highest draw, so no negative wait can
        // reach a timer.
        QTest::newRow("negative scheduled") << top << qint64(-5) << qint64(0);
    }
    void jitterStaysWithinTheScheduledWait() {
        QFETCH(quint64, draw);
        QFETCH(qint64, scheduled);
        QFETCH(qint64, wait);
        // The random source is passed in as a function, here one that repeats the row's draw,
        // which makes every wait exact.
        ReconnectBackoff backoff(5000ms, 60000ms, [draw] { return draw; });
        QVERIFY(backoff.jittered());
        QCOMPARE(backoff.wait(std::chrono::milliseconds(scheduled)).count(), wait);
        // Without a random source the wait is the scheduled value itself.
        ReconnectBackoff plain;
        QVERIFY(!plain.jittered());
        QCOMPARE(plain.wait(std::chrono::milliseconds(scheduled)).count(),
                 std::max<qint64>(scheduled, 0));
    }

    // The process's source spreads the waits evenly over the whole window, never beyond it.
    void processJitterCoversTheWindow() {
        ReconnectBackoff backoff(5000ms, 60000ms, ReconnectBackoff::processRandom());
        constexpr int draws = 20000;
        // The two extremes start at the opposite ends of the window, so the first draw already
        // replaces them.
        qint64 lowest = 1500;
        qint64 highest = 0;
        double sum = 0;
        std::array<int, 10> tenths{};
        for (int i = 0; i < draws; ++i) {
            const qint64 wait = backoff.wait(1500ms).count();
            QVERIFY2(wait >= 0 && wait <= 1500, qPrintable(QString::number(wait)));
            lowest = std::min(lowest, wait);
            highest = std::max(highest, wait);
            sum += double(wait);
            // Ten buckets of 150 ms each cover the window. A wait of exactly 1500 would fall into
            // an eleventh, so it is counted in the last one.
            ++tenths[std::size_t(std::min<qint64>(wait / 150, 9))];
        }
        // About one draw in a hundred, some 200 of the 20 000, falls within 15 ms of either end,
        // so missing an end by chance is out of the question.
        QVERIFY(lowest < 15);
        QVERIFY(highest > 1485);
        // The source is not seeded here, so the limits must be wide. The mean of 20 000 even draws
        // strays from 750 by about 3 ms, and a bucket from its 2000 by about 42.
        QVERIFY(std::abs(sum / draws - 750) < 25);
        for (int n : tenths) QVERIFY2(n > 1700 && n < 2300, qPrintable(QString::number(n)));
    }

    // Jitter shortens waits but leaves the schedule alone: the bound still doubles up to the
    // cap, the highest draw waits the full bound, and a reset starts over.
    void jitteredScheduleStillReachesTheCap() {
        ReconnectBackoff highest(5000ms, 60000ms,
                                 [] { return std::numeric_limits<std::uint64_t>::max(); });
        QList<qint64> waits;
        // next() gives the bound and advances the schedule, while wait() only picks a moment
        // within that bound. Feeding shortened waits back into the schedule would keep it from
        // reaching the cap.
        for (int i = 0; i < 7; ++i) waits << highest.wait(highest.next()).count();
        QCOMPARE(waits, (QList<qint64>{5000, 10000, 20000, 40000, 60000, 60000, 60000}));

        ReconnectBackoff backoff(5000ms, 60000ms, ReconnectBackoff::processRandom());
        qint64 longest = 0;
        for (int i = 0; i < 200; ++i) {
            const std::chrono::milliseconds bound = backoff.next();
            // For i = 3 the bound is 5000 × 8 = 40000 ms. From i = 4 on the cap is named directly,
            // which also keeps the shift from running past the width of an int.
            QCOMPARE(bound, i < 4 ? 5000ms * (1 << i) : 60000ms);
            const qint64 wait = backoff.wait(bound).count();
            QVERIFY(wait >= 0 && wait <= bound.count());
            longest = std::max(longest, wait);
        }
        // 196 of the 200 draws use the full 60000 ms window. The chance that all of them stay at
        // or below 55000 is under one in ten million.
        QVERIFY2(longest > 55000, qPrintable(QString::number(longest)));
        backoff.reset();
        QCOMPARE(backoff.next(), 5000ms);
    }

    // The waits between the TCP attempts of one connect: the window doubles from twice the
    // interval up to the cap, the highest draw waits the whole window, the lowest nothing;
    // without a random source each wait is the interval.
    void attemptWaitsWidenUpToTheCap_data() {
        QTest::addColumn<int>("failed");
        QTest::addColumn<qint64>("window");
        // The window is the interval doubled once per failed attempt: 1500 × 2 = 3000, then 6000
        // and 12000. The fourth would be 24000 and is held at 12000.
        QTest::newRow("after the first") << 1 << qint64(3000);
        QTest::newRow("after the second") << 2 << qint64(6000);
        QTest::newRow("after the third") << 3 << qint64(12000);
        QTest::newRow("after the fourth: capped") << 4 << qint64(12000);
        // Forty doublings would overflow a 32-bit shift, so the row checks that a large count
        // still ends at the cap.
        QTest::newRow("far beyond") << 40 << qint64(12000);
    }
    void attemptWaitsWidenUpToTheCap() {
        QFETCH(int, failed);
        QFETCH(qint64, window);
        // attemptWaits returns a function from the number of failed attempts to the wait before
        // the next one.
        const auto highest = ReconnectBackoff::attemptWaits(
            1500ms, [] { return std::numeric_limits<std::uint64_t>::max(); });
        QCOMPARE(highest(failed).count(), window);
        const auto lowest = ReconnectBackoff::attemptWaits(1500ms, [] { return std::uint64_t(0); });
        QCOMPARE(lowest(failed).count(), qint64(0));
        QCOMPARE(ReconnectBackoff::attemptWaits(1500ms, {})(failed), 1500ms);
        // An interval beyond the cap is never shortened to it.
        QCOMPARE(ReconnectBackoff::attemptWaits(
                     20000ms, [] { return std::numeric_limits<std::uint64_t>::max(); })(failed),
                 20000ms);
    }

    void productTimingsAreTheDefaults() {
        const AmqpSettings settings;
        // These numbers are written out instead of being taken from the constants, so a changed
        // default fails here and has to be a deliberate choice.
        QCOMPARE(settings.connectionAttempts, 5);
        QCOMPARE(settings.attemptInterval, 1500ms);
        QCOMPARE(settings.frameMax, 4096);
        QCOMPARE(settings.heartbeatSeconds, 5);
        QCOMPARE(settings.channelMax, 0);
        QCOMPARE(settings.connectionName, std::string("vitrel-app"));
        QCOMPARE(AmqpServiceTimings{}.reconnectDelay, 1500ms);
        QCOMPARE(ReconnectBackoff::kInitialDelay, 5000ms);
        QCOMPARE(ReconnectBackoff::kMaximumDelay, 60000ms);
    }

    void parsePort_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port");
        // A port other than the default is used, so the fallback cannot pass for a parsed value.
        QTest::newRow("number") << "5673" << 5673;
        QTest::newRow("empty") << "" << 5672;
        QTest::newRow("word") << "amqp" << 5672;
        // The whole text must be a number: a parser that stops at the first odd character would
        // return 5673 here.
        QTest::newRow("trailing text") << "5673x" << 5672;
        QTest::newRow("negative") << "-1" << 5672;
        QTest::newRow("zero") << "0" << 5672;
        // The accepted range ends at 65535, and anything outside it falls back to 5672. Stored
        // unchecked in 16 bits, 65536 would become port 0.
        QTest::newRow("too large") << "65536" << 5672;
        QTest::newRow("overflow") << "99999999999999999999" << 5672;
    }
    void parsePort() {
        QFETCH(QString, text);
        QFETCH(int, port);
        QCOMPARE(AmqpSettings::parsePort(text.toStdString()), port);
    }

    void connectionLevelKinds_data() {
        QTest::addColumn<AmqpErrorKind>("kind");
        QTest::addColumn<bool>("connectionLevel");
        // All kinds but Closed and Other count as connection level, including errors that concern
        // one channel, queue or exchange. A new kind needs a row here and a decision on which side
        // it falls.
        QTest::newRow("lost") << AmqpErrorKind::LostConnection << true;
        QTest::newRow("auth") << AmqpErrorKind::AuthenticationFailed << true;
        QTest::newRow("attempts used") << AmqpErrorKind::ConnectionFailed << true;
        QTest::newRow("broker closed") << AmqpErrorKind::ConnectionClosed << true;
        QTest::newRow("channel") << AmqpErrorKind::ChannelError << true;
        QTest::newRow("no exchange") << AmqpErrorKind::ExchangeNotFound << true;
        QTest::newRow("no queue") << AmqpErrorKind::QueueNotFound << true;
        // A dead connection must not leave the display deaf: this one reconnects too.
        QTest::newRow("heartbeat") << AmqpErrorKind::HeartbeatTimeout << true;
        QTest::newRow("closed by us") << AmqpErrorKind::Closed << false;
        QTest::newRow("other") << AmqpErrorKind::Other << false;
    }
    void connectionLevelKinds() {
        QFETCH(AmqpErrorKind, kind);
        QFETCH(bool, connectionLevel);
        // Text and code are the same in every row, so the kind alone decides the answer.
        const AmqpError error{kind, "x", 0};
        QCOMPARE(error.isConnectionLevel(), connectionLevel);
    }
};

QTEST_GUILESS_MAIN(AmqpPolicyTest)
#include "amqppolicytest.moc"
