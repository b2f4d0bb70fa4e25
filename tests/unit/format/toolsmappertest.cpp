/*
 * Tables of inputs and expected results for ToolsMapper, which turns numbers into price text, text
 * into ARGB colours and loosely typed JSON values into optional doubles, and for asBool, which
 * does the same for optional booleans. Prices are cut to two places, never rounded, and go in
 * either as a double or as a Decimal parsed from text. Bad colours raise an exception, whereas
 * JSON values that cannot be converted give an empty optional. The slots are independent of each
 * other.
 */
#include <QtTest>
#include <cmath>
#include <limits>

#include "support/format/Decimal.h"
#include "support/format/JsonRead.h"
#include "support/format/ToolsMapper.h"

using namespace vitrel::support::format;

// Qt has to know these types before they can serve as table columns in addColumn and QFETCH.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<double>)

class ToolsMapperTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void prices_data() {
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("twoAfterDot");
        // Differs from the first form only for whole amounts, which lose their ".00": 1500 gives
        // "1 500", but 1234.5 still gives "1 234.50" with both places.
        QTest::addColumn<QString>("optionalDot");
        QTest::newRow("1500") << 1500.0 << "1 500.00"
                              << "1 500";
        QTest::newRow("1234.5") << 1234.5 << "1 234.50"
                                << "1 234.50";
        QTest::newRow("99.999 is cut, not rounded") << 99.999 << "99.99"
                                                    << "99.99";
        QTest::newRow("1234567.891") << 1234567.891 << "1 234 567.89"
                                     << "1 234 567.89";
        QTest::newRow("0.5") << 0.5 << "0.50"
                             << "0.50";
        QTest::newRow("0") << 0.0 << "0.00"
                           << "0";
        // In doubles 0.29 * 100 is 28.999999999999996, so multiplying and cutting would give 0.28.
        // The cut has to work on the decimal digits instead.
        QTest::newRow("0.29 keeps its kopecks") << 0.29 << "0.29"
                                                << "0.29";
        QTest::newRow("299.90 keeps its kopecks") << 299.90 << "299.90"
                                                  << "299.90";
        QTest::newRow("19.99 keeps its kopecks") << 19.99 << "19.99"
                                                 << "19.99";
        QTest::newRow("0.999 is cut") << 0.999 << "0.99"
                                      << "0.99";
        QTest::newRow("0.3") << 0.3 << "0.30"
                             << "0.30";
        QTest::newRow("1000000") << 1000000.0 << "1 000 000.00"
                                 << "1 000 000";
        QTest::newRow("12.3") << 12.3 << "12.30"
                              << "12.30";
        QTest::newRow("12") << 12.0 << "12.00"
                            << "12";
        QTest::newRow("100: no leading blank") << 100.0 << "100.00"
                                               << "100";
        QTest::newRow("negative: sign outside the groups") << -1234.5 << "-1 234.50"
                                                           << "-1 234.50";
        // The sign must not count as a digit when groups are formed, or a blank would follow the
        // minus.
        QTest::newRow("negative three digits") << -100.0 << "-100.00"
                                               << "-100";
        // The cut leaves nothing but zeros, and the sign goes with the digits that were dropped.
        QTest::newRow("tiny negative is plain zero") << -0.001 << "0.00"
                                                     << "0";
        // Larger than a 64-bit integer can hold, and a size at which default formatting of doubles
        // switches to an exponent.
        QTest::newRow("1e20 without exponent") << 1e20 << "100 000 000 000 000 000 000.00"
                                               << "100 000 000 000 000 000 000";
        // NaN and infinity have no digits to show and come out as zero.
        QTest::newRow("NaN") << std::nan("") << "0.00"
                             << "0";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "0.00"
                                  << "0";
    }
    void prices() {
        QFETCH(double, number);
        QFETCH(QString, twoAfterDot);
        QFETCH(QString, optionalDot);
        QCOMPARE(QString::fromStdString(ToolsMapper::roundPrice_twoAfterDot(number)), twoAfterDot);
        QCOMPARE(QString::fromStdString(ToolsMapper::roundPrice_optionalDot(number)), optionalDot);
    }

    // Amounts from the context are exact decimals: the cut never passes through a double.
    void exactPrices_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("optionalDot");
        QTest::newRow("dish total 0.333 × 3") << "0.999"
                                              << "0.99";
        QTest::newRow("299.90") << "299.90"
                                << "299.90";
        QTest::newRow("19.99") << "19.99"
                               << "19.99";
        // Whether an amount is whole depends on its value, not its spelling: "2469.0" has a
        // fraction digit but still prints without a dot.
        QTest::newRow("1234.5 × 2") << "2469.0"
                                    << "2 469";
        QTest::newRow("quantity 2.5") << "2.5"
                                      << "2.50";
        QTest::newRow("quantity 2.25") << "2.25"
                                       << "2.25";
        QTest::newRow("negative total") << "-20"
                                        << "-20";
        // Cutting moves towards zero, so .567 becomes .56 on the negative side too and not .57.
        QTest::newRow("negative cut toward zero") << "-1234.567"
                                                  << "-1 234.56";
        QTest::newRow("tiny negative is plain zero") << "-0.001"
                                                     << "0";
        // 23 significant digits, where a double keeps about 17; a detour through double would
        // change the number well before the dot.
        QTest::newRow("beyond double precision") << "12345678901234567890.129"
                                                 << "12 345 678 901 234 567 890.12";
    }
    void exactPrices() {
        QFETCH(QString, number);
        QFETCH(QString, optionalDot);
        QCOMPARE(QString::fromStdString(
                     ToolsMapper::roundPrice_optionalDot(Decimal::parse(number.toStdString()))),
                 optionalDot);
    }

    void twoAfterDotIsUngrouped() {
        // Same cut as the prices, but without blanks between the thousands.
        QCOMPARE(ToolsMapper::twoAfterDot(1234567.891), std::string("1234567.89"));
        QCOMPARE(ToolsMapper::twoAfterDot(7), std::string("7.00"));
    }

    void colors_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("argb");
        QTest::newRow("#RRGGBB is opaque") << "#FF0000" << quint32(0xFFFF0000);
        QTest::newRow("RRGGBB") << "00ff00" << quint32(0xFF00FF00);
        // With eight digits alpha comes first, unlike the four-digit form below, where it comes
        // last.
        QTest::newRow("AARRGGBB") << "80FF0000" << quint32(0x80FF0000);
        QTest::newRow("#AARRGGBB") << "#00000000" << quint32(0x00000000);
        QTest::newRow("mixed case") << "#1e1E1e" << quint32(0xFF1E1E1E);
        // The short forms as CSS reads them: every digit doubled, the alpha digit last.
        QTest::newRow("#RGB is opaque") << "#FFF" << quint32(0xFFFFFFFF);
        QTest::newRow("RGB") << "f80" << quint32(0xFFFF8800);
        // Digits F, 0, 0 and 8 double to FF, 00, 00 and 88; the last pair then moves to the front,
        // giving 88FF0000.
        QTest::newRow("#RGBA, alpha last") << "#F008" << quint32(0x88FF0000);
        QTest::newRow("#RGBA transparent") << "#FFF0" << quint32(0x00FFFFFF);
    }
    void colors() {
        QFETCH(QString, text);
        QFETCH(quint32, argb);
        const quint32 color = ToolsMapper::asColor(text.toStdString());
        QCOMPARE(color, argb);
        QCOMPARE(color >> 24, argb >> 24);  // alpha in bits 24-31
    }

    void badColors_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("onlyLength");  // hexadecimal, but no colour's digit count
        // Each has a character that is no hexadecimal digit, and that is reported ahead of a wrong
        // length: "-1" has two characters, yet it must not raise the length error. Signs and
        // blanks are listed because common number parsers accept them.
        for (const char* bad : {"red", "#GG0000", "+FF0000", " FF0000", "##FF0000", "-1",
                                "#FF0000 ", "FF#0000", "#FFFFF\xd0\xaf"}) {
            // Latin-1 maps each byte to one character, and toLatin1 in the test turns it back into
            // the same byte, so the non-ASCII row arrives unchanged.
            QTest::newRow(bad) << QString::fromLatin1(bad) << false;
        }
        // In the last row the leading zeros leave a value that fits 32 bits, so checking the value
        // alone would let it through; the digits have to be counted.
        for (const char* bad : {"", "#", "#F", "#FF", "#12345", "FF00001", "#FF00001", "FF0000FF00",
                                "#00000000000000000080FF0000"}) {
            QTest::newRow(bad) << QString::fromLatin1(bad) << true;
        }
    }
    void badColors() {
        QFETCH(QString, text);
        QFETCH(bool, onlyLength);
        // Handlers are tried in order. ColorLengthError stands first so that it is still told
        // apart if it is also a JsonFormatError.
        try {
            ToolsMapper::asColor(text.toLatin1().toStdString());
            QFAIL("no exception");
        } catch (const vitrel::support::format::ColorLengthError&) {
            QVERIFY(onlyLength);
        } catch (const JsonFormatError&) {
            QVERIFY(!onlyLength);
        }
    }

    void doubles_data() {
        QTest::addColumn<QByteArray>("json");
        // An empty optional means that no number could be read, which is different from 0.
        QTest::addColumn<std::optional<double>>("expected");
        QTest::newRow("integer") << QByteArray("12") << std::optional<double>(12.0);
        QTest::newRow("real") << QByteArray("12.25") << std::optional<double>(12.25);
        QTest::newRow("null") << QByteArray("null") << std::optional<double>();
        // Blanks between digits are skipped, so text with grouped thousands can be read back; a
        // decimal comma is not accepted.
        QTest::newRow("text with blanks")
            << QByteArray("\"1 234.5\"") << std::optional<double>(1234.5);
        QTest::newRow("decimal comma") << QByteArray("\"12,5\"") << std::optional<double>();
        QTest::newRow("signed text") << QByteArray("\"+3.5\"") << std::optional<double>(3.5);
        QTest::newRow("exponent text") << QByteArray("\"1e3\"") << std::optional<double>(1000.0);
        QTest::newRow("empty text") << QByteArray("\"\"") << std::optional<double>();
        QTest::newRow("words") << QByteArray("\"двенадцать\"") << std::optional<double>();
        QTest::newRow("boolean") << QByteArray("true") << std::optional<double>();
        QTest::newRow("list") << QByteArray("[1]") << std::optional<double>();
        // Too large for a double, but still a number in form, so the result is infinity and not an
        // empty optional.
        QTest::newRow("huge text")
            << QByteArray("\"1e400\"")
            << std::optional<double>(std::numeric_limits<double>::infinity());
    }
    void doubles() {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(ToolsMapper::asDoubleNullable(Json::parse(json.toStdString())), expected);
    }

    void longTextIsNotANumber() {
        // The one wrong character comes after ten megabytes of digits, so reading a valid
        // beginning is not enough. The value is built directly, without parsing JSON.
        const Json text = std::string(std::size_t{10} * 1024 * 1024, '7') + "x";
        QCOMPARE(ToolsMapper::asDoubleNullable(text), std::optional<double>());
    }

    void bools_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<bool>>("expected");
        // Means "not a boolean"; callers can tell it from a clear false.
        const std::optional<bool> absent;
        QTest::newRow("null") << QByteArray("null") << absent;
        QTest::newRow("true") << QByteArray("true") << std::optional<bool>(true);
        QTest::newRow("false") << QByteArray("false") << std::optional<bool>(false);
        // Words match whatever their case, but blanks around them are not trimmed, as the " yes"
        // row shows.
        QTest::newRow("text Yes") << QByteArray("\"Yes\"") << std::optional<bool>(true);
        QTest::newRow("text ON") << QByteArray("\"ON\"") << std::optional<bool>(true);
        QTest::newRow("text 1") << QByteArray("\"1\"") << std::optional<bool>(true);
        QTest::newRow("text off") << QByteArray("\"off\"") << std::optional<bool>(false);
        QTest::newRow("text No") << QByteArray("\"No\"") << std::optional<bool>(false);
        QTest::newRow("text FALSE") << QByteArray("\"FALSE\"") << std::optional<bool>(false);
        QTest::newRow("text not trimmed") << QByteArray("\" yes\"") << absent;
        QTest::newRow("text 2") << QByteArray("\"2\"") << absent;
        QTest::newRow("text да") << QByteArray("\"да\"") << absent;
        QTest::newRow("number 0") << QByteArray("0") << std::optional<bool>(false);
        QTest::newRow("number 1") << QByteArray("1") << std::optional<bool>(true);
        // Numbers go by value: 1.0 counts as 1, while 0.5 and 2 are neither true nor false.
        QTest::newRow("real 1.0") << QByteArray("1.0") << std::optional<bool>(true);
        QTest::newRow("real 0.5") << QByteArray("0.5") << absent;
        QTest::newRow("number 2") << QByteArray("2") << absent;
        QTest::newRow("object") << QByteArray("{}") << absent;
    }
    void bools() {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<bool>, expected);
        QCOMPARE(asBool(Json::parse(json.toStdString())), expected);
    }
};

QTEST_GUILESS_MAIN(ToolsMapperTest)
#include "toolsmappertest.moc"
