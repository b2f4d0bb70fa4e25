/*
 * Checks exact decimal numbers: reading and writing them as text, comparing, adding, subtracting
 * and multiplying them, and passing them to and from JSON. The functions ending in _data supply
 * rows to the test of the same name. Many results are compared as text, which shows every digit
 * and the chosen notation, while comparing two Decimal values ignores trailing zeros. The
 * converter tests read their input through JsonParser where it matters whether digits beyond a
 * double survive. The tests share no state, so they can run in any order.
 */
#include <QElapsedTimer>
#include <QtTest>
#include <limits>

#include "support/format/Decimal.h"
#include "support/format/DecimalConverter.h"
#include "support/format/JsonParser.h"

using namespace vitrel::support::format;

namespace {

// Gives QCOMPARE a QString, so that a failure prints both numbers in full.
QString text(const Decimal& d) {
    return QString::fromStdString(d.toString());
}

// For literals known to be well formed; a malformed one throws JsonFormatError and fails the test.
Decimal dec(const char* s) {
    return Decimal::parse(s);
}

}  // namespace

class DecimalTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Together the rows fix one written form per value: no exponent, no needless zeros at either
    // end, a digit on both sides of a point, and no minus sign on zero.
    void parseAndWrite_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("written");
        QTest::newRow("trailing zeros dropped") << "12.50"
                                                << "12.5";
        QTest::newRow("leading zeros dropped") << "0012.500"
                                               << "12.5";
        QTest::newRow("small negative") << "-0.050"
                                        << "-0.05";
        // Only zeros after the decimal point are dropped; those of 1500 carry value.
        QTest::newRow("integer keeps its zeros") << "1500"
                                                 << "1500";
        QTest::newRow("exponent") << "1e3"
                                  << "1000";
        // 1.5E-2 is 15 with three decimal places, hence 0.015.
        QTest::newRow("negative exponent") << "1.5E-2"
                                           << "0.015";
        QTest::newRow("point first") << ".5"
                                     << "0.5";
        QTest::newRow("point last") << "5."
                                    << "5";
        QTest::newRow("plus sign") << "+7"
                                   << "7";
        QTest::newRow("negative zero") << "-0.00"
                                       << "0";
        // The exponent is far over the limit that malformed tests, but zero times any power of ten
        // is zero, so this is accepted.
        QTest::newRow("zero with a huge exponent") << "0e999999999999"
                                                   << "0";
        QTest::newRow("beyond 64 bits") << "123456789012345678901234567890.123456789"
                                        << "123456789012345678901234567890.123456789";
        QTest::newRow("many places") << "0.000000000000000000000000001"
                                     << "0.000000000000000000000000001";
    }
    void parseAndWrite() {
        QFETCH(QString, input);
        QFETCH(QString, written);
        const Decimal d = Decimal::parse(input.toStdString());
        QCOMPARE(text(d), written);
        // Reading the written form back must give an equal value.
        QCOMPARE(Decimal::parse(d.toString()), d);
    }

    void malformed_data() {
        QTest::addColumn<QByteArray>("input");
        // Besides plain syntax errors, this refuses surrounding blanks, a decimal comma,
        // hexadecimal, and exponents from 1001 up in either direction.
        for (const char* bad :
             {"", "-", ".", "abc", "1.2.3", "1e", "1e+", " 1", "1 ", "1,5", "--1", "NaN", "inf",
              "0x10", "1e1001", "1e-1001", "1e999999999999999999"}) {
            QTest::newRow(bad) << QByteArray(bad);
        }
        // The braces make the product a qsizetype, the type the QByteArray constructor takes for
        // its length.
        QTest::newRow("10 MB of digits") << QByteArray(qsizetype{10} * 1024 * 1024, '9');
        // A thousand zeros and a 1 after the point make 1001 places, one more than
        // limitsAreInclusive allows, with no exponent involved.
        QTest::newRow("1001 places") << QByteArray("0.") + QByteArray(1000, '0') + "1";
    }
    void malformed() {
        QFETCH(QByteArray, input);
        QElapsedTimer timer;
        timer.start();
        // parse reports bad text by throwing and tryParse by an empty result; they must agree on
        // every row. The time limit covers both calls, so even ten million digits have to be
        // turned down without converting them at length.
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, Decimal::parse(input.toStdString()));
        QVERIFY(!Decimal::tryParse(input.toStdString()));
        QVERIFY2(timer.elapsed() < 1000, "hostile text must be refused quickly");
    }

    void limitsAreInclusive() {
        // 1e1000 is a 1 followed by 1000 zeros, so 1001 characters. It is the last accepted
        // exponent; 1e1001 is in the malformed table.
        QCOMPARE(Decimal::parse("1e1000").toString().size(), std::size_t(1001));
        QCOMPARE(Decimal::parse("1e-1000").scale(), 1000);
    }

    void equalityIgnoresTrailingZeros() {
        QCOMPARE(dec("12.50"), dec("12.5"));
        // 12.5 has an exact binary form, so the route through double loses nothing.
        QCOMPARE(dec("12.50"), Decimal::fromDouble(12.5));
        QCOMPARE(dec("100"), Decimal(100));
        QCOMPARE(dec("1e2"), Decimal(100));
        QVERIFY(dec("12.51") != dec("12.5"));
        QVERIFY(dec("-1") != Decimal(1));
    }

    void ordering() {
        QVERIFY(dec("0.3") < dec("0.31"));
        // Among negative numbers the larger magnitude is the smaller value.
        QVERIFY(dec("-5") < dec("-4.99"));
        // The right side has many more digits but is still smaller, so the scales must be brought
        // into line before digits are compared.
        QVERIFY(dec("1000") > dec("999.999999999999999999999"));
        QVERIFY(dec("2.50") <= dec("2.5"));
        QVERIFY(dec("2.50") >= dec("2.5"));
    }

    void arithmeticIsExact_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("difference");
        QTest::addColumn<QString>("product");
        QTest::newRow("tenths") << "0.1"
                                << "0.2"
                                << "0.3"
                                << "-0.1"
                                << "0.02";
        // 1.005 has no exact binary form, so arithmetic on doubles could drift here. The product
        // 1005.000 is written without its empty places.
        QTest::newRow("money") << "1.005"
                               << "1000"
                               << "1001.005"
                               << "-998.995"
                               << "1005";
        QTest::newRow("weight x price") << "0.255"
                                        << "1200"
                                        << "1200.255"
                                        << "-1199.745"
                                        << "306";
        QTest::newRow("signs") << "-2.5"
                               << "4"
                               << "1.5"
                               << "-6.5"
                               << "-10";
        // The sum needs 40 digits, 20 on each side of the point. The product is (10^20 - 1) /
        // 10^20, which is 20 nines after the point.
        QTest::newRow("big") << "99999999999999999999"
                             << "0.00000000000000000001"
                             << "99999999999999999999.00000000000000000001"
                             << "99999999999999999998.99999999999999999999"
                             << "0.99999999999999999999";
    }
    void arithmeticIsExact() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        const Decimal x = Decimal::parse(a.toStdString());
        const Decimal y = Decimal::parse(b.toStdString());
        // QTEST compares with the named column directly, so the three expected values need no
        // QFETCH.
        QTEST(text(x + y), "sum");
        QTEST(text(x - y), "difference");
        QTEST(text(x * y), "product");
    }

    void integersOfAnySize() {
        // The magnitude of the smallest int64 does not fit in an int64, so negating it before
        // widening would overflow.
        QCOMPARE(text(Decimal(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
        QCOMPARE(text(Decimal(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615");
        const Decimal::BigInt big("123456789012345678901234567890");
        QCOMPARE(text(Decimal::fromInteger(big)), "123456789012345678901234567890");
    }

    void toDouble() {
        QCOMPARE(dec("12.5").toDouble(), 12.5);
        QCOMPARE(dec("0.1").toDouble(), 0.1);
        QCOMPARE(dec("-0.29").toDouble(), -0.29);
        // Values outside the range of double do not throw: too large becomes infinity, too small
        // becomes zero.
        QCOMPARE(dec("1e400").toDouble(), std::numeric_limits<double>::infinity());
        QCOMPARE(dec("1e-400").toDouble(), 0.0);
        // The value has 23 digits, more than a double can hold, so the nearest double is expected.
        QCOMPARE(dec("12345678901234567890123").toDouble(), 1.2345678901234568e22);
    }

    void converter_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("value");
        // A JSON null is read as zero, not refused.
        QTest::newRow("null is zero") << QByteArray("null") << "0";
        QTest::newRow("integer") << QByteArray("12") << "12";
        QTest::newRow("negative integer") << QByteArray("-3") << "-3";
        QTest::newRow("largest unsigned")
            << QByteArray("18446744073709551615") << "18446744073709551615";
        // The double nearest 0.1 is not exactly a tenth. Taking the shortest text that reads back
        // as the same double gives 0.1 instead of its long binary expansion.
        QTest::newRow("real by its shortest text") << QByteArray("0.1") << "0.1";
        QTest::newRow("real 0.29") << QByteArray("0.29") << "0.29";
        QTest::newRow("real with exponent") << QByteArray("1.5e-7") << "0.00000015";
        QTest::newRow("text") << QByteArray("\"12.50\"") << "12.5";
        QTest::newRow("integer beyond 64 bits, exact")
            << QByteArray("123456789012345678901234567890") << "123456789012345678901234567890";
        QTest::newRow("long real, exact")
            << QByteArray("0.3333333333333333333333333333") << "0.3333333333333333333333333333";
    }
    void converter() {
        QFETCH(QByteArray, json);
        QFETCH(QString, value);
        JsonParser::Options exact;
        // Needed for the last two rows, whose digits would otherwise be cut to what a double
        // holds.
        exact.exactNumbers = true;
        QCOMPARE(text(DecimalConverter::fromJson(JsonParser::parse(json.toStdString(), exact))),
                 value);
    }

    void converterWithoutExactNumbersGoesThroughDouble() {
        // A plain parse keeps only the double of a number beyond 64 bits.
        const Json plain = JsonParser::parse("123456789012345678901234567890");
        // The shortest text of that double has 17 digits, 12345678901234568, and 13 zeros fill it
        // up to the original 30-digit length.
        QCOMPARE(text(DecimalConverter::fromJson(plain)), "123456789012345680000000000000");
    }

    void converterRejects_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("boolean") << QByteArray("true");
        // An object is refused even though it has a number inside; the converter does not look
        // into containers.
        QTest::newRow("object") << QByteArray("{\"value\":1}");
        QTest::newRow("list") << QByteArray("[1]");
        QTest::newRow("words") << QByteArray("\"двенадцать\"");
        QTest::newRow("decimal comma") << QByteArray("\"12,5\"");
    }
    void converterRejects() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonFormatError,
                                 DecimalConverter::fromJson(Json::parse(json.toStdString())));
    }

    void nonFiniteRealIsRejected() {
        // The values are built directly because JSON text has no notation for NaN or infinity.
        QVERIFY_THROWS_EXCEPTION(
            JsonFormatError,
            DecimalConverter::fromJson(Json(std::numeric_limits<double>::quiet_NaN())));
        QVERIFY_THROWS_EXCEPTION(
            JsonFormatError,
            DecimalConverter::fromJson(Json(std::numeric_limits<double>::infinity())));
    }

    void converterWritesPlainText() {
        // The result is a JSON string, not a number, so a reader that stores numbers as doubles
        // cannot round it.
        QCOMPARE(DecimalConverter::toJson(dec("1.5e-2")), Json("0.015"));
        QCOMPARE(DecimalConverter::fromJson(DecimalConverter::toJson(dec("-42.10"))), dec("-42.1"));
    }
};

QTEST_GUILESS_MAIN(DecimalTest)
#include "decimaltest.moc"
