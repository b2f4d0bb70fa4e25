// Debug payload: conversion of values into tree nodes, search matching and the text export.

#include <QString>
#include <QTest>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/debug/DebugPayload.h"
#include "support/debug/DebugValueList.h"
#include "support/debug/DebugValueSimple.h"
#include "support/format/JsonSerializableModel.h"

using namespace vitrel::support::debug;
using vitrel::support::format::Json;

namespace QTest {
// QCOMPARE calls this to print both texts when they differ. The specialization has to stand before
// the first comparison of two std::string values, or the general template would already have been
// chosen.
template <>
inline char* toString(const std::string& text) {
    // Qt Test releases the result with delete[], hence qstrdup and not a pointer into the string.
    return qstrdup(text.c_str());
}
}  // namespace QTest

namespace {

// A record in the shape of the application's JSON data records.
class Greeting final : public vitrel::support::format::JsonSerializableModel {
public:
    Json toJson() const override {
        // The order of the keys is part of the test: containersAndRecords expects title, points
        // and tags in just this sequence, and the three keys give the "{ 3 }" in a node's title.
        return {{"title", "Добрый день"}, {"points", 120}, {"tags", Json::array({"new", "vip"})}};
    }
    std::string typeName() const override { return "Greeting"; }
};

// One line per node: simple values as "name: value", list nodes as "title" with their
// children indented below.
void describe(const DebugValuePtr& value, int depth, std::string& out) {
    // Two spaces per level, so a child of a top-level node starts at the third column.
    out += std::string(std::size_t(depth) * 2, ' ');
    if (value->isList()) {
        // The cast is unchecked and relies on isList() telling the two node classes apart; a third
        // kind of node would need a branch of its own.
        const auto& list = static_cast<const DebugValueList&>(*value);
        out += list.title() + "\n";
        for (const auto& child : list.children()) describe(child, depth + 1, out);
    } else {
        const auto& simple = static_cast<const DebugValueSimple&>(*value);
        out += simple.name() + ": " + simple.value() + "\n";
    }
}

// Joins the top-level values of an item. An item without values gives an empty text, which the
// tests for empty containers rely on.
std::string describe(const DebugItem& item) {
    std::string out;
    for (const auto& value : item.values()) describe(value, 0, out);
    return out;
}

// Puts one value under the name "v" and renders it, so a conversion can be checked in a single
// line. T is deduced from a reference, so string literals arrive as arrays and not as pointers.
template <class T>
std::string describePut(const T& value) {
    DebugPayload payload("Test");
    payload.put("v", value);
    // Any other number of items gives a text such as "<0 items>". The comparison then fails with a
    // readable message, and front() is not called on an empty list.
    if (payload.getItems().size() != 1)
        return "<" + std::to_string(payload.getItems().size()) + " items>";
    return describe(payload.getItems().front());
}

}  // namespace

class DebugPayloadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listOfJsonObjectsBecomesNumberedMapNodes() {
        DebugPayload payload("ScreenHome");
        payload.put("orders",
                    Json::array({{{"id", 1}, {"sum", "10.50"}}, {{"id", 2}, {"sum", "3"}}}));
        QCOMPARE(payload.getItems().size(), std::size_t(1));
        const DebugItem& item = payload.getItems().front();
        QCOMPARE(item.name(), std::string("orders"));
        // The elements become the values of the item directly, with no node for the list around
        // them. Their names are the item's name with a number from 1, and the braces hold the
        // number of keys.
        QCOMPARE(describe(item), std::string("orders_1  { 2 }\n"
                                             "  id: 1\n"
                                             "  sum: 10.50\n"
                                             "orders_2  { 2 }\n"
                                             "  id: 2\n"
                                             "  sum: 3\n"));
    }

    void plainValuesAndAbsent() {
        // Five ways of having no value follow between here and the null character pointer below:
        // nullopt, an empty optional, a null shared pointer, JSON null and a null text. They all
        // have to show the same "null", and the pointers must not be followed.
        QCOMPARE(describePut(std::nullopt), std::string("v: null\n"));
        QCOMPARE(describePut(std::optional<int>()), std::string("v: null\n"));
        QCOMPARE(describePut(std::optional<int>(4)), std::string("v: 4\n"));
        QCOMPARE(describePut(std::shared_ptr<Greeting>()), std::string("v: null\n"));
        QCOMPARE(describePut(Json()), std::string("v: null\n"));
        QCOMPARE(describePut(true), std::string("v: true\n"));
        QCOMPARE(describePut(-42), std::string("v: -42\n"));
        // A whole double keeps its ".0", so it can be told from an integer, and 0.1 is written in
        // its short form instead of with all the digits of its binary value.
        QCOMPARE(describePut(2.0), std::string("v: 2.0\n"));
        QCOMPARE(describePut(0.1), std::string("v: 0.1\n"));
        QCOMPARE(describePut(std::numeric_limits<double>::quiet_NaN()), std::string("v: NaN\n"));
        QCOMPARE(describePut("text"), std::string("v: text\n"));
        QCOMPARE(describePut(static_cast<const char*>(nullptr)), std::string("v: null\n"));
        QCOMPARE(describePut(QStringLiteral("Чай")), std::string("v: Чай\n"));
        // JSON texts are shown without quotes; JSON numbers keep their written kind.
        QCOMPARE(describePut(Json("a \"b\"")), std::string("v: a \"b\"\n"));
        QCOMPARE(describePut(Json(1.5)), std::string("v: 1.5\n"));
        QCOMPARE(describePut(Json(7u)), std::string("v: 7\n"));
    }

    void containersAndRecords() {
        QCOMPARE(describePut(std::vector<int>{5, 6}), std::string("v_1: 5\nv_2: 6\n"));
        // An empty container still makes an item, only one without values; otherwise the helper
        // would answer "<0 items>" here.
        QCOMPARE(describePut(std::vector<int>{}), std::string());
        QCOMPARE(describePut(Json::object()), std::string());
        // std::map sorts its keys, so "a" comes first although "b" was given first.
        QCOMPARE(describePut(std::map<std::string, bool>{{"b", false}, {"a", true}}),
                 std::string("a: true\nb: false\n"));
        // Nested lists are titled by the element's generated name.
        QCOMPARE(describePut(std::vector<std::vector<int>>{{1}, {}}),
                 std::string("v_1  [ 1 ]\n  v_1_1: 1\nv_2  [ 0 ]\n"));
        // A record is its JSON map, keys in the record's order.
        QCOMPARE(describePut(Greeting()), std::string("title: Добрый день\n"
                                                      "points: 120\n"
                                                      "tags  [ 2 ]\n"
                                                      "  tags_1: new\n"
                                                      "  tags_2: vip\n"));
        // Fourteen characters reach just past the title: ten for "v_1  { 3 }", the line break, two
        // spaces of indent and the first letter of "title". That is enough to see that a record in
        // a list becomes a map node with children.
        QCOMPARE(describePut(std::vector<Greeting>(1)).substr(0, 14),
                 std::string("v_1  { 3 }\n  t"));
        // A shared pointer is looked through: the record behind it gives the same text as the
        // record itself.
        QCOMPARE(describePut(std::make_shared<Greeting>()), describePut(Greeting()));
    }

    void putReplacesAnItemInPlace() {
        DebugPayload payload("P");
        // The calls can be chained since put returns the payload.
        payload.put("a", 1).put("b", 2).put("c", 3);
        // The new value is of another type than the old one, so the item has to be converted
        // afresh and not merely overwritten. Its place between a and c is kept.
        payload.put("b", "two");
        QCOMPARE(payload.getItems().size(), std::size_t(3));
        QCOMPARE(payload.getItems()[0].name(), std::string("a"));
        QCOMPARE(payload.getItems()[1].name(), std::string("b"));
        QCOMPARE(describe(payload.getItems()[1]), std::string("b: two\n"));
        QCOMPARE(payload.getItems()[2].name(), std::string("c"));
    }

    void deepNestingIsCutOff() {
        // Deep enough that a converter that followed every level would greatly exceed the limit it
        // is checked against.
        const int levels = 20000;
        const Json deep = Json::parse(std::string(levels, '[') + std::string(levels, ']'));
        DebugPayload payload("P");
        payload.put("deep", deep);
        // Walk down the single chain to its end.
        DebugValuePtr node = payload.getItems().front().values().front();
        int depth = 1;
        // front() needs a child at each step. The innermost list of the input has none, so the
        // walk depends on the cut coming first and ending the chain with a simple value.
        while (node->isList()) {
            node = static_cast<const DebugValueList&>(*node).children().front();
            ++depth;
        }
        QCOMPARE(static_cast<const DebugValueSimple&>(*node).value(),
                 std::string(DebugConverter::deepText));
        // The count starts at 1 for the item's first value and includes the node with the cut-off
        // text, so the limit covers that node as well.
        QCOMPARE(depth, DebugConverter::maxDepth);
        // The filter and the export go down the same chain, so both are run on it: once with a
        // search that matches all nodes and once with one that has to reach the end to find no
        // match.
        QVERIFY(!payload.toFilteredText("").empty());
        QVERIFY(payload.toFilteredText("nothing").empty());
    }

    void matching_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("simpleMatches");
        QTest::addColumn<bool>("listMatches");
        // Simple value "Price: 120 ₽"; list "lines  [ 1 ]" whose only child is "title: Чай".
        QTest::newRow("empty matches everything") << "" << true << true;
        QTest::newRow("name, other case") << "PRICE" << true << false;
        QTest::newRow("value") << "120" << true << false;
        QTest::newRow("list title") << "lines" << false << true;
        QTest::newRow("descendant only") << "чай" << false << true;
        QTest::newRow("Cyrillic other case") << "ЧАЙ" << false << true;
        // Name and value are searched one at a time. "price: 1" appears in the printed line but in
        // neither part alone, so it does not match.
        QTest::newRow("across name and value") << "price: 1" << false << false;
        QTest::newRow("no match") << "zzz" << false << false;
    }
    void matching() {
        QFETCH(QString, search);
        QFETCH(bool, simpleMatches);
        QFETCH(bool, listMatches);
        const DebugValueSimple simple("Price", "120 ₽");
        // The child has to be found through its parent: the search "чай" is not in the list's
        // title, yet the list matches.
        const DebugValueList list("lines  [ 1 ]",
                                  {std::make_shared<const DebugValueSimple>("title", "Чай")});
        QCOMPARE(simple.matches(search.toStdString()), simpleMatches);
        QCOMPARE(list.matches(search.toStdString()), listMatches);
    }

    void malformedTextNeverBreaksMatching() {
        // The name ends in bytes that cannot occur in UTF-8, and the value is the first half of a
        // two-byte character. The readable part of the name still has to be found regardless of
        // case.
        const DebugValueSimple simple("bad\xff\xfe", "\xc3");
        QVERIFY(simple.matches(""));
        QVERIFY(simple.matches("BAD"));
        QVERIFY(!simple.matches("x"));
    }

    void filteredValuesOfAnItem() {
        DebugPayload payload("P");
        payload.put("client", Json{{"name", "Anna"}, {"phone", "+7 900"}});
        const DebugItem& item = payload.getItems().front();
        QCOMPARE(item.getFilteredValues("").size(), std::size_t(2));
        // A match on the item's own name keeps all its values, even though neither name nor phone
        // contains the search text.
        QCOMPARE(item.getFilteredValues("CLIENT").size(), std::size_t(2));  // the item's name
        // The item's name does not match here, so its values are filtered one by one and only the
        // phone remains.
        const auto phone = item.getFilteredValues("900");
        QCOMPARE(phone.size(), std::size_t(1));
        QCOMPARE(static_cast<const DebugValueSimple&>(*phone.front()).name(), std::string("phone"));
        QVERIFY(item.getFilteredValues("nothing").empty());
    }

    void filteredText_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("expected");
        // Two levels act differently. The top-level value id: 7 is filtered out and leaves no
        // trace, while a child that does not match inside a kept list still leaves its line break.
        // The client item has no match at all and so lacks even its ScreenHome heading.
        QTest::newRow("price") << "price"
                               << "\nScreenHome:"
                                  "\ntotal_price: 170"
                                  "\nlines  [ 1 ]:"
                                  "\nlines_1  { 2 }:"
                                  "\n"  // title: Tea does not match
                                  "\nprice: 50"
                                  "\nScreenHome:"
                                  "\n"  // prices is in by its name, its value does not match
                                  "\nScreenHome:"
                                  "\nprice_list_1: 1"
                                  "\nprice_list_2: 2";
        // Matching ignores case, but the output keeps the original spelling. The closing line
        // break stands for price: 50, the sibling that does not match.
        QTest::newRow("upper case search") << "TEA"
                                           << "\nScreenHome:"
                                              "\nlines  [ 1 ]:"
                                              "\nlines_1  { 2 }:"
                                              "\ntitle: Tea"
                                              "\n";
        QTest::newRow("everything") << ""
                                    << "\nScreenHome:"
                                       "\nname: Anna"
                                       "\nScreenHome:"
                                       "\nid: 7"
                                       "\ntotal_price: 170"
                                       "\nlines  [ 1 ]:"
                                       "\nlines_1  { 2 }:"
                                       "\ntitle: Tea"
                                       "\nprice: 50"
                                       "\n"  // "empty  [ 0 ]": a list without children
                                       "\nScreenHome:"
                                       "\nx: 1"
                                       "\nScreenHome:"
                                       "\nprice_list_1: 1"
                                       "\nprice_list_2: 2";
        // With no matching item there is no heading either, so the text is entirely empty.
        QTest::newRow("nothing matches") << "zzz"
                                         << "";
    }
    void filteredText() {
        QFETCH(QString, search);
        QFETCH(QString, expected);
        DebugPayload payload("ScreenHome");
        // The four items cover the cases of the rows: one that matches only the empty search, one
        // with nested and empty lists, one found by its name alone, and one whose generated names
        // price_list_1 and price_list_2 match by themselves.
        payload.put("client", Json{{"name", "Anna"}});
        payload.put("order", Json{{"id", 7},
                                  {"total_price", "170"},
                                  {"lines", Json::array({{{"title", "Tea"}, {"price", "50"}}})},
                                  {"empty", Json::array()}});
        payload.put("prices", Json{{"x", 1}});
        payload.put("price_list", std::vector<int>{1, 2});
        QCOMPARE(QString::fromStdString(payload.toFilteredText(search.toStdString())), expected);
    }
};

// The payload code needs no window system, so the tests run with a core application.
QTEST_GUILESS_MAIN(DebugPayloadTest)
#include "debugpayloadtest.moc"
