/*
 * Feeds the same JSON texts to nlohmann's parser, JsonParser and JsonTape and expects them to
 * agree, then covers what the tape does differently. A tape is no tree, so tapeDump parses into
 * one, rebuild walks it from root() through JsonValueRef, and the dump of the result is compared
 * as text. Tape-specific tests cover unread numbers, repeated keys, original number text, reuse
 * after a failure and the depth limit.
 */
#include <QtTest>
#include <tuple>

#include "support/format/JsonParser.h"
#include "support/format/JsonRead.h"
#include "support/format/JsonTape.h"
#include "support/format/JsonValueRef.h"

using namespace vitrel::support::format;

namespace {

/// Rebuilds a Json tree through the JsonValueRef accessors only.
Json rebuild(JsonValueRef value) {
    // Checks the kinds one after another and recurses into containers; whatever matches none of
    // the earlier checks is read as an object.
    if (value.isNull()) return nullptr;
    if (value.isBoolean()) return value.boolean();
    if (value.isString()) return std::string(value.string());
    if (value.isNumber()) {
        if (value.isInteger()) {
            // Unsigned comes first so that 18446744073709551615, too large for a signed integer,
            // keeps its value. A leading minus sends the number to the signed branch, so "-0" gets
            // the signed type that nlohmann gives it. The dereference after this relies on
            // isInteger() meaning that one of the two readings exists.
            if (const auto u = value.unsignedInteger();
                u && !value.numberText().value_or("").starts_with('-')) {
                return *u;
            }
            return *value.signedInteger();
        }
        return value.real();
    }
    if (value.isArray()) {
        // A default Json is null, so starting from array() is what keeps an empty list "[]" in the
        // dump; object() below does the same for "{}".
        Json out = Json::array();
        value.forEachElement([&](JsonValueRef element) { out.push_back(rebuild(element)); });
        return out;
    }
    Json out = Json::object();
    value.forEachMember([&](std::string_view key, JsonValueRef member) {
        // Assigning to a key already present replaces the value and keeps its place, so
        // {"a":1,"b":2,"a":3} ends as {"a":3,"b":2}, like the reference.
        out[std::string(key)] = rebuild(member);
    });
    return out;
}

QString tapeDump(const std::string& text) {
    JsonTape tape;
    tape.parse(text);
    return QString::fromStdString(rebuild(tape.root()).dump());
}

}  // namespace

/// Both readers of JSON text (JsonParser and JsonTape) against nlohmann's own parser as the
/// reference: same values, same types, same documents refused.
class JsonTapeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameValuesAsTheReference_data() {
        QTest::addColumn<QByteArray>("text");
        const char* docs[] = {
            "{}",
            "[]",
            "0",
            "-0",
            "-0.0",
            "\"\"",
            "null",
            "true",
            "  [ 1 , 2 ]  ",
            "{\"a\":{\"b\":[{},[],[[]],{\"c\":null}]}}",
            "[18446744073709551615, 18446744073709551616]",
            "[-9223372036854775808, -9223372036854775809]",
            "[1.5, 1e5, 1E-5, -2.5e+3, 0.1, 123456789012345678901234567890, 1e-400]",
            "[\"\\u0041\\u00e9\\u20BD\\ud83d\\ude00\", \"\\\"\\\\\\/\\b\\f\\n\\r\\t\"]",
            "{\"name\":\"Борщ «Украинский»\",\"price\":\"390.00\",\"tags\":[\"суп\",\"хит\"]}",
            "{\"a\":1,\"b\":2,\"a\":3}",
            "[\"a long ASCII string that crosses several eight-byte words \\\" with an escape\"]",
        };
        for (const char* doc : docs) QTest::newRow(doc) << QByteArray(doc);
    }
    void sameValuesAsTheReference() {
        QFETCH(QByteArray, text);
        const std::string s = text.toStdString();
        // Dumps show type as well as value, since a float 1 is written 1.0 and an integer 1 is
        // written 1.
        const QString reference = QString::fromStdString(Json::parse(s).dump());
        QCOMPARE(QString::fromStdString(JsonParser::parse(s).dump()), reference);
        QCOMPARE(tapeDump(s), reference);
    }

    void sameDocumentsRefused_data() {
        QTest::addColumn<QByteArray>("text");
        // The byte rows break UTF-8 in different ways: C0 AF is overlong, ED A0 80 encodes a
        // surrogate, F4 90 80 80 lies above U+10FFFF, E2 82 lacks its third byte and 80 has no
        // lead byte. In the "tab" row C++ turns \t into a raw tab, which JSON allows in a string
        // only when escaped.
        const char* docs[] = {
            "",
            " ",
            "{",
            "[1,]",
            "{\"a\"}",
            "{\"a\":}",
            "{,}",
            "[1 2]",
            "01",
            "1.",
            ".5",
            "-",
            "+1",
            "1e",
            "1e+",
            "tru",
            "nul",
            "\"abc",
            "\"\\x\"",
            "\"\\u12\"",
            "\"\\ud800\"",
            "\"\\udc00\"",
            "\"\\ud800\\u0041\"",
            "{\"a\":1}}",
            "\"tab\there\"",
            "\"\xC0\xAF\"",
            "\"\xED\xA0\x80\"",
            "\"\xF4\x90\x80\x80\"",
            "\"\xE2\x82\"",
            "\"\x80\"",
            "[Infinity]",
            "[NaN]",
            "/* no */ 1",
        };
        for (const char* doc : docs) QTest::newRow(doc) << QByteArray(doc);
    }
    void sameDocumentsRefused() {
        QFETCH(QByteArray, text);
        const std::string s = text.toStdString();
        // Confirms first that the reference refuses the row; otherwise the two checks below would
        // prove no agreement.
        QVERIFY_THROWS_EXCEPTION(Json::exception, std::ignore = Json::parse(s));
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, JsonParser::parse(s));
        JsonTape tape;
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, tape.parse(s));
    }

    // The tape keeps a number beyond a double as written; reading it as a number fails, leaving
    // it unread does not.
    void numberBeyondADoubleFailsWhenRead() {
        JsonTape tape;
        tape.parse("[1e400]");
        // Carries the outcome out of the callback; it also stays false if no element is visited.
        bool refused = false;
        tape.root().forEachElement([&](JsonValueRef v) {
            try {
                (void)v.real();
            } catch (const JsonFormatError&) {
                refused = true;
            }
        });
        QVERIFY(refused);
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, JsonParser::parse("[1e400]"));
    }

    void tapeFieldsTakeTheLastRepeatedKey() {
        JsonTape tape;
        tape.parse("{\"a\":1,\"b\":null,\"a\":\"last\"}");
        const JsonValueRef root = tape.root();
        QCOMPARE(std::string(root.field("a")->string()), std::string("last"));
        QVERIFY(!root.field("b"));  // null reads as missing
        QVERIFY(!root.field("c"));
    }

    void tapeKeepsNumberText() {
        JsonTape tape;
        tape.parse("[0.1000, 123456789012345678901234567890, 7]");
        std::vector<std::string> texts;
        // Copies each text into a string of its own. "0.1000" keeps the zeros that a double would
        // drop.
        tape.root().forEachElement([&](JsonValueRef v) { texts.emplace_back(*v.numberText()); });
        QCOMPARE(texts,
                 (std::vector<std::string>{"0.1000", "123456789012345678901234567890", "7"}));
    }

    void tapeIsReusableAfterAnError() {
        JsonTape tape;
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, tape.parse("[1, 2"));
        // After a failed parse the tape offers no root at all, not the part read before the break.
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, tape.root());
        tape.parse("[\"\\u00e9\", \"ok\"]");
        QCOMPARE(tapeDump("[\"\\u00e9\", \"ok\"]"), QString::fromUtf8("[\"é\",\"ok\"]"));
        QCOMPARE(tape.root().size(), std::size_t(2));
    }

    void tapeDepthLimit() {
        JsonTape tape;
        QVERIFY_THROWS_EXCEPTION(JsonFormatError,
                                 tape.parse(std::string(300, '[') + std::string(300, ']')));
        // The second argument is the depth limit. The same tape has just refused 300 levels and
        // must accept this document.
        tape.parse("[[[1]]]", 3);
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, tape.parse("[[[[1]]]]", 3));
    }
};

QTEST_GUILESS_MAIN(JsonTapeTest)
#include "jsontapetest.moc"
