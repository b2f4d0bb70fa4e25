/*
 * Checks how JSON text becomes a Json tree and what the readers and writers built on that tree do
 * with it. Text goes in through JsonParser::parse or, for outside text, parseOutsideJson; the
 * tests then look at the tree, at the JsonFormatError or at the elapsed time. Options set how deep
 * a document may nest and whether a number that a double cannot hold keeps its text. The slots
 * share no state, so their order does not matter.
 */
#include <QElapsedTimer>
#include <QtTest>

#include "support/format/ExactNumber.h"
#include "support/format/JsonParser.h"
#include "support/format/JsonRead.h"
#include "support/format/JsonSerializableModel.h"
#include "support/format/JsonTape.h"
#include "support/format/JsonValueRef.h"
#include "support/format/OutsideJson.h"

using namespace vitrel::support::format;

namespace {

// Turns on exactNumbers, so a number that would lose digits as a double comes back in the form
// ExactNumber recognises. The limits keep their defaults.
Json exactParse(std::string_view text) {
    JsonParser::Options options;
    options.exactNumbers = true;
    return JsonParser::parse(text, options);
}

/// A record whose text holds whatever bytes it was given.
class Note : public JsonSerializableModel {
public:
    explicit Note(std::string text) : m_text(std::move(text)) {}
    Json toJson() const override { return Json{{"text", m_text}}; }
    std::string typeName() const override { return "Note"; }

private:
    std::string m_text;
};

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row and fetches its columns with QFETCH.
class JsonParserTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsKeyOrderAndTypes() {
        const Json json =
            JsonParser::parse("{\"b\":1,\"a\":2.5,\"c\":\"текст\",\"d\":[true,null]}");
        // "b" was written before "a", so a tree that sorted its keys would fail this comparison.
        QCOMPARE(QString::fromStdString(dumpJson(json)),
                 QString::fromUtf8("{\"b\":1,\"a\":2.5,\"c\":\"текст\",\"d\":[true,null]}"));
        QVERIFY(json["b"].is_number_integer());
        QVERIFY(json["a"].is_number_float());
    }

    void badText_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("truncated object") << QByteArray("{\"order\":{\"id\":\"1\"");
        QTest::newRow("truncated string") << QByteArray("{\"name\":\"Бор");
        // 0xD0 opens a two-byte UTF-8 character and the text ends right there, so the reader must
        // not look for the second byte past the end.
        QTest::newRow("truncated in a multibyte character") << QByteArray("{\"name\":\"\xD0");
        QTest::newRow("text after the document") << QByteArray("{} {}");
        QTest::newRow("trailing comma") << QByteArray("[1,]");
        QTest::newRow("invalid UTF-8 in a string") << QByteArray("{\"name\":\"\xFF\xFE\"}");
        // C0 AF is a two-byte spelling of "/" (0x2F), which UTF-8 allows only as a single byte.
        QTest::newRow("overlong UTF-8") << QByteArray("\"\xC0\xAF\"");
        QTest::newRow("lone surrogate escape") << QByteArray("\"\\udc00\"");
        QTest::newRow("single quotes") << QByteArray("{'a':1}");
        QTest::newRow("NaN") << QByteArray("NaN");
        // The largest double is about 1.8e308. With default options the value has nowhere to go,
        // so the parse fails instead of yielding infinity.
        QTest::newRow("number beyond double") << QByteArray("[1e400]");
        QTest::newRow("10 MB unterminated string")
            << QByteArray("{\"name\":\"") + QByteArray(qsizetype{10} * 1024 * 1024, 'x');
        // The brackets balance, so depth is the one reason to refuse this row; it expects a
        // default limit below 300.
        QTest::newRow("too deep") << QByteArray(300, '[') + QByteArray(300, ']');
        // Nesting this deep has to end in a JsonFormatError, not in an exhausted stack.
        QTest::newRow("100k deep, unterminated") << QByteArray(100000, '[');
    }
    void badText() {
        QFETCH(QByteArray, text);
        QElapsedTimer timer;
        timer.start();
        try {
            JsonParser::parse(text.toStdString());
            QFAIL("no error");
        } catch (const JsonFormatError& e) {
            // Short, printable, safe to put in a log line.
            const std::string message = e.what();
            QVERIFY(!message.empty());
            QVERIFY(message.size() < 400);
            // Where char is signed, bytes from 0x80 up are negative and fail the first half of the
            // test; where it is unsigned they fail the second. Either way a raw byte copied from
            // the input into the message is caught.
            for (char c : message) QVERIFY(c >= 0x20 && c < 0x7F);
        }
        QVERIFY(timer.elapsed() < 5000);
    }

    void depthLimitIsConfigurable() {
        JsonParser::Options options;
        // Depth counts open arrays, not the number inside them: "[[[1]]]" is three levels and
        // passes, one more pair is refused.
        options.maxDepth = 3;
        QVERIFY(JsonParser::parse("[[[1]]]", options).is_array());
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, JsonParser::parse("[[[[1]]]]", options));
    }

    // The entry point of all outside text: the depth limit, a byte order mark, and where the
    // text breaks in line and column.
    void outsideText() {
        // Nests exactly to the limit, so wrapping it in one more pair below is the smallest
        // document over it.
        const std::string ok =
            std::string(kMaxOutsideJsonDepth, '[') + std::string(kMaxOutsideJsonDepth, ']');
        QVERIFY(parseOutsideJson(ok).is_array());
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, parseOutsideJson("[" + ok + "]"));
        QCOMPARE(parseOutsideJson("\xEF\xBB\xBF{\"a\":1}")["a"].get<int>(), 1);
        try {
            // Lines and columns count from 1. On the third line two blanks, the three characters
            // of "b" and another blank fill columns 1 to 6, so the 2 found where a colon belongs
            // is in column 7.
            parseOutsideJson("{\n  \"a\": 1,\n  \"b\" 2\n}");
            QFAIL("no error");
        } catch (const JsonFormatError& e) {
            QVERIFY2(std::string(e.what()).find("line 3, column 7") != std::string::npos, e.what());
        }
    }

    // Text beyond the size limit is refused before it is read, into a tree and into a tape
    // alike; the limit itself still reads.
    void outsideTextSizeLimit() {
        // The two quotes count towards the size, hence size - 2 letters between them; size must be
        // at least 2 or the subtraction wraps round.
        const auto document = [](std::size_t size) {
            return "\"" + std::string(size - 2, 'z') + "\"";
        };
        QVERIFY(parseOutsideJson(document(kMaxOutsideJsonBytes)).is_string());
        // Still well-formed JSON, one byte over, so nothing but its size can get it refused.
        const std::string tooLarge = document(kMaxOutsideJsonBytes + 1);
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, parseOutsideJson(tooLarge));
        JsonTape tape;
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, parseOutsideJson(tooLarge, tape));
        // The try variant reports the refusal through its result instead of an exception.
        QVERIFY(!tryParseOutsideJson(tooLarge));
        parseOutsideJson("\xEF\xBB\xBF[1]", tape);  // the tape skips a byte order mark too
        QCOMPARE(tape.root().size(), std::size_t(1));
    }

    void tenMegabyteStringIsRead() {
        const std::string big(std::size_t{10} * 1024 * 1024, 'z');
        // As long as the unterminated row of badText, but closed: length alone is no reason for
        // JsonParser to refuse a string.
        const Json json = JsonParser::parse("{\"text\":\"" + big + "\"}");
        // get_ref looks at the string inside the tree without copying ten megabytes.
        QCOMPARE(json["text"].get_ref<const std::string&>().size(), big.size());
    }

    void manyKeysInLinearTime() {
        // Plain ordered_json building is quadratic in the number of keys; 200 000 keys would take
        // minutes there.
        std::string text = "{";
        for (int i = 0; i < 200000; ++i)
            text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        // Repeats a key from near the start once 200 000 others exist, so finding the earlier
        // entry must not depend on a scan. The loop leaves a comma after its last pair, which this
        // pair follows.
        text += "\"k5\":\"last\"}";
        QElapsedTimer timer;
        timer.start();
        const Json json = JsonParser::parse(text);
        QVERIFY2(timer.elapsed() < 5000, "object with many keys parsed too slowly");
        // 200 001 pairs were written, but the second k5 adds no entry.
        QCOMPARE(json.size(), std::size_t(200000));
        // A repeated key keeps its first place and takes the last value.
        QCOMPARE(json.begin().value(), Json(0));
        QCOMPARE(json["k5"], Json("last"));
        QCOMPARE(std::next(json.begin(), 5).key(), std::string("k5"));
    }

    void duplicateKeysInSmallObjects() {
        // Same rule for a handful of keys: "a" stays in front of "b" and its 1 is replaced by 3.
        const Json json = JsonParser::parse("{\"a\":1,\"b\":2,\"a\":3}");
        QCOMPARE(QString::fromStdString(json.dump()), QString("{\"a\":3,\"b\":2}"));
    }

    void exactNumbers_data() {
        QTest::addColumn<QByteArray>("text");
        // What counts is whether the value survives, not how long the text is.
        // 1.50000000000000000000 is exactly 1.5 and becomes an ordinary number, while 28 threes
        // are more than a double can tell apart and stay text.
        QTest::addColumn<bool>("keptAsText");
        QTest::newRow("short real") << QByteArray("0.1") << false;
        QTest::newRow("real with zeros") << QByteArray("1.50000000000000000000") << false;
        QTest::newRow("17 digits that round-trip") << QByteArray("0.30000000000000004") << false;
        QTest::newRow("integer beyond 64 bits")
            << QByteArray("123456789012345678901234567890") << true;
        QTest::newRow("negative beyond 64 bits") << QByteArray("-99999999999999999999") << true;
        QTest::newRow("28 places") << QByteArray("0.3333333333333333333333333333") << true;
        // As a double this would silently become 0, so the text is kept.
        QTest::newRow("underflows double") << QByteArray("1e-400") << true;
    }
    void exactNumbers() {
        QFETCH(QByteArray, text);
        QFETCH(bool, keptAsText);
        const Json json = exactParse(text.toStdString());
        QCOMPARE(ExactNumber::is(json), keptAsText);
        // Code that asks whether a value is a number must get yes for both forms.
        QVERIFY(isJsonNumber(json));
        if (keptAsText) QCOMPARE(std::string(ExactNumber::text(json)), text.toStdString());
        // Readers of reals see the same double a plain parse gives.
        const double plain = Json::parse(text.toStdString()).get<double>();
        QCOMPARE(realValue(json), plain);
    }

    void exactNumbersOnlyWhenAsked() {
        // Without the option the 30-digit integer turns into the nearest double and its last
        // digits are lost.
        QVERIFY(JsonParser::parse("123456789012345678901234567890").is_number_float());
    }

    void integerReading_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("fails");
        QTest::newRow("fraction truncated") << QByteArray("12.9") << qint64(12) << false;
        QTest::newRow("negative fraction toward zero")
            << QByteArray("-12.9") << qint64(-12) << false;
        QTest::newRow("largest") << QByteArray("9223372036854775807") << qint64(INT64_MAX) << false;
        // One above INT64_MAX. It still fits an unsigned 64-bit integer, so the reader has to
        // check the range and not wrap to a negative number.
        QTest::newRow("unsigned beyond") << QByteArray("9223372036854775808") << qint64(0) << true;
        QTest::newRow("real beyond") << QByteArray("1e19") << qint64(0) << true;
        QTest::newRow("exact beyond")
            << QByteArray("123456789012345678901234567890") << qint64(0) << true;
        // Digits inside quotes are not converted; the value has to be a JSON number.
        QTest::newRow("text") << QByteArray("\"12\"") << qint64(0) << true;
    }
    void integerReading() {
        QFETCH(QByteArray, text);
        QFETCH(qint64, value);
        QFETCH(bool, fails);
        const Json json = exactParse(text.toStdString());
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonFormatError, integerValue(json));
        } else {
            QCOMPARE(integerValue(json), value);
        }
    }

    void errorPathsCompose() {
        const Json json =
            JsonParser::parse("{\"items\":[{\"tags\":[\"a\"]},{\"tags\":[\"b\",null]}]}");
        try {
            // The inner reader knows only "tags[1]"; the outer one puts "items[1]" in front as the
            // error passes through. The first item reads without trouble, so the index shows that
            // positions count from 0.
            readList(json, "items", [](JsonValueRef item) { return readTextList(item, "tags"); });
            QFAIL("no error");
        } catch (const JsonFormatError& e) {
            QCOMPARE(QString::fromStdString(e.path()), QString("items[1].tags[1]"));
            QCOMPARE(QString(e.what()), QString("items[1].tags[1]: expected text, got null"));
        }
    }

    void writersSurviveInvalidUtf8() {
        // FF and FE never occur in valid UTF-8, and nlohmann's default dump throws on them.
        // Printing, comparing and hashing a record must all cope without throwing.
        const Note note(std::string("Борщ \xFF\xFE"));
        // Stops before the bad bytes, leaving open what they are printed as.
        QVERIFY(note.toString().starts_with("Note: {\"text\":\"Борщ "));
        QVERIFY(note == Note(std::string("Борщ \xFF\xFE")));
        QVERIFY(!(note == Note("Борщ")));
        QCOMPARE(note.hash(), Note(std::string("Борщ \xFF\xFE")).hash());
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The .moc include after it
// holds the meta-object code that Q_OBJECT requires for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(JsonParserTest)
#include "jsonparsertest.moc"
