/*
 * Checks how AppContext and the records inside it are read from JSON, compared, totalled and
 * written back. Most tests begin with the same fixture, parsed anew each time, and several change
 * one value in the Json tree before decoding it. Prices and quantities are compared as Decimal, so
 * a rounding error of binary floating point would show. Input of the wrong shape must end in a
 * JsonFormatError, whose path() names the place of the bad value.
 */
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include "app/models/AppContext.h"
#include "support/format/JsonParser.h"
#include "testsupport/SourcePaths.h"

using namespace vitrel::app::models;
using vitrel::support::format::Decimal;
using vitrel::support::format::Json;
using vitrel::support::format::JsonFormatError;

namespace {

QByteArray fixtureText() {
    QFile file(vitrel::testsupport::fixturePath("models/app_context.json"));
    // Without the fixture most tests would have nothing to check, so the run is aborted at once.
    if (!file.open(QIODevice::ReadOnly)) qFatal("fixture missing");
    return file.readAll();
}

// Returns a tree of its own on each call, so a test may change it without touching the others.
Json fixture() {
    return Json::parse(fixtureText().toStdString());
}

/// JSON written with single quotes, for readable tables.
Json json(std::string text) {
    // Each single quote is replaced, so a value in these tables cannot contain an apostrophe.
    std::replace(text.begin(), text.end(), '\'', '"');
    return Json::parse(text);
}

// Takes text and not a double, so an expected value such as 489.9 is exact from the start.
Decimal dec(const char* text) {
    return Decimal::parse(text);
}

// Keeps the order in which the object yields its keys, so a comparison with the result checks the
// order as well as the names.
QString keys(const Json& object) {
    QStringList out;
    for (const auto& [key, value] : object.items()) out << QString::fromStdString(key);
    return out.join(',');
}

}  // namespace

class AppContextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodesTheFixture() {
        const AppContext context = AppContext::fromJsonText(fixtureText().toStdString());
        QCOMPARE(context.terminalId().value(), std::string("5f2c9a1e-3b7d-4e60-8a14-0c6d2b9e7f31"));
        QCOMPARE(context.greetingPromoImages().size(), std::size_t(2));
        QCOMPARE(context.orderOpened(), std::optional<bool>(true));
        QVERIFY(!context.isPaymentScreen());

        const Order& order = context.order().value();
        QCOMPARE(order.number(), 127);
        QCOMPARE(order.orderItems().size(), std::size_t(7));
        QCOMPARE(order.discountAmount(), dec("150.5"));
        QVERIFY(!order.isPayed());
        QCOMPARE(order.client()->surname(), std::string("Смирнова"));

        const Loyalty& loyalty = order.loyalty();
        QCOMPARE(loyalty.clientPointsAvailable(), 1000);
        // Points are compared as a double while the discount is a Decimal; the two fields have
        // different number types, and writing treats them differently as well.
        QCOMPARE(loyalty.orderPointsSpent(), 150.5);
        QVERIFY(loyalty.bonusEarnEnabled());
        QCOMPARE(loyalty.recommendations().at(1).price(), Decimal(150));
        QCOMPARE(loyalty.recommendations().at(1).weight(), dec("0.4"));
        QCOMPARE(loyalty.promotions().at(0).tags(), std::vector<std::string>{"лето"});

        // A JSON real becomes the decimal it was written as.
        QCOMPARE(order.orderItems().at(3).primary().price(), dec("489.9"));
        // The second product is optional: the fourth line has none, the third has one.
        QVERIFY(!order.orderItems().at(3).secondary());
        QVERIFY(order.orderItems().at(2).secondary());
        // A line without a product carries an empty one.
        QVERIFY(order.orderItems().at(6).primary().isEmpty());
        QVERIFY(!order.orderItems().at(0).primary().isEmpty());
    }

    void totalsAreExact() {
        const Order order = AppContext::fromJson(fixture()).order().value();
        const auto& items = order.orderItems();
        // The totals checked here add up to 3336.5. Together with 489.9, the price of the fourth
        // line, that gives the order total of 3826.4, and the line without a product adds nothing.
        QCOMPARE(items.at(0).getTotalPrice(), Decimal(880));
        // Line modifiers are added once, on top of the product with its own modifiers.
        QCOMPARE(items.at(1).getTotalPrice(), dec("715.5"));
        QCOMPARE(items.at(1).primary().getDishTotalPrice(), Decimal(450));
        QCOMPARE(items.at(2).getTotalPrice(), Decimal(610));  // with the secondary product
        QCOMPARE(items.at(4).getTotalPrice(), Decimal(306));  // 0.255 × 1200, no float dust
        QCOMPARE(items.at(5).getTotalPrice(), Decimal(825));
        QCOMPARE(order.getTotalPrice(), dec("3826.4"));
    }

    void productTotals() {
        const ProductItem product = ProductItem::fromJson(
            json("{'quantity':2,'price':100,'modifiers':[{'price':10,'quantity':1},"
                 "{'price':'10','quantity':'1'}]}"));
        // The product's quantity also multiplies its modifiers: 2 × (100 + 10 + 10) = 240. The
        // dish total leaves them out: 2 × 100 = 200. The second modifier gives its numbers as text
        // and counts the same as the first.
        QCOMPARE(product.getTotalPrice(), Decimal(240));
        QCOMPARE(product.getDishTotalPrice(), Decimal(200));
        // A sum over no modifiers is zero, not an error.
        QCOMPARE(getTotalPrice(std::vector<ModifierItem>{}), Decimal(0));
        // In doubles 3 × 0.1 gives 0.30000000000000004, so this passes only if the price is kept
        // as a decimal from reading to result.
        const ProductItem tenths =
            ProductItem::fromJson(json("{'quantity':3,'price':0.1,'modifiers':[]}"));
        QCOMPARE(tenths.getTotalPrice(), dec("0.3"));
    }

    void placeholderProduct_data() {
        QTest::addColumn<QByteArray>("product");
        QTest::addColumn<bool>("empty");
        QTest::newRow("nothing") << QByteArray("{}") << true;
        // A quantity of 1 says no more than a missing one, so the product still counts as empty.
        // The next row shows that the value is compared and not its spelling: "1.00" is also 1.
        QTest::newRow("quantity 1") << QByteArray("{'quantity':1}") << true;
        QTest::newRow("quantity 1.00 as text") << QByteArray("{'quantity':'1.00'}") << true;
        QTest::newRow("quantity 2") << QByteArray("{'quantity':2}") << false;
        QTest::newRow("a name") << QByteArray("{'name':'Чай'}") << false;
        QTest::newRow("a price") << QByteArray("{'price':'0.01'}") << false;
        // The presence of a modifier is enough, even if the modifier itself has no content.
        QTest::newRow("a modifier") << QByteArray("{'modifiers':[{}]}") << false;
    }
    void placeholderProduct() {
        QFETCH(QByteArray, product);
        QFETCH(bool, empty);
        QCOMPARE(ProductItem::fromJson(json(product.toStdString())).isEmpty(), empty);
    }

    void defaults() {
        // The road from text and the road from a Json tree have to agree on an empty object too.
        QVERIFY(AppContext::fromJsonText("{}") == AppContext::fromJson(Json::object()));
        const AppContext empty = AppContext::fromJson(Json::object());
        QVERIFY(!empty.order() && !empty.terminalId() && !empty.greetingText() &&
                !empty.greetingLogoImage() && !empty.currentIikoScreen() && !empty.orderOpened());
        QVERIFY(empty.greetingPromoImages().empty());
        // Optional fields without a value are left out when writing, whereas a list is written
        // even when it is empty.
        QCOMPARE(QString::fromStdString(empty.toJson().dump()),
                 QString("{\"greetingPromoImages\":[]}"));

        // Null is the same as missing.
        const Order order = Order::fromJson(json("{'number':null,'loyalty':null,'client':null}"));
        // -1 stands for an order without a number, so it can be told apart from an order numbered
        // 0.
        QCOMPARE(order.number(), -1);
        QVERIFY(!order.client());
        const Loyalty& loyalty = order.loyalty();
        QCOMPARE(loyalty.clientPointsTotal(), 0);
        QCOMPARE(loyalty.orderPointsSpent(), 0.0);
        QVERIFY(!loyalty.loyaltyEnabled() && !loyalty.bonusEarnEnabled());
        QVERIFY(loyalty.promotions().empty() && loyalty.anonymousQrData().empty());
        QVERIFY(order.orderItems().empty());
        QCOMPARE(order.discountAmount(), Decimal(0));
        // An order line with neither product nor modifiers costs 0, so it can be summed without a
        // special case.
        QCOMPARE(OrderItem::fromJson(json("{'secondary':null}")).getTotalPrice(), Decimal(0));
    }

    void numbersAndFlags() {
        // A real number in an integer field loses its fraction: 12.9 becomes 12 and is not rounded
        // to 13.
        QCOMPARE(Order::fromJson(json("{'number':12.9}")).number(), 12);
        QCOMPARE(Loyalty::fromJson(json("{'orderPointsSpent':3}")).orderPointsSpent(), 3.0);
        // The status is compared with regard to case, so "closed" does not count as paid. The
        // screen name below follows the same rule.
        QVERIFY(!Order::fromJson(json("{'status':'closed'}")).isPayed());
        QVERIFY(Order::fromJson(json("{'status':'Closed'}")).isPayed());
        QVERIFY(
            AppContext::fromJson(json("{'currentIikoScreen':'OrderPayScreen'}")).isPaymentScreen());
        QVERIFY(!AppContext::fromJson(json("{'currentIikoScreen':'orderpayscreen'}"))
                     .isPaymentScreen());
    }

    void roundTrip() {
        const AppContext context = AppContext::fromJson(fixture());
        const Json written = context.toJson();
        const AppContext again = AppContext::fromJson(written);
        // Equality is checked after each way back: through a Json tree, through written text and
        // from the original text. A field that the writer forgets would show here if the fixture
        // fills it.
        QVERIFY(again == context);
        QVERIFY(AppContext::fromJsonText(written.dump()) == context);
        QVERIFY(AppContext::fromJsonText(fixtureText().toStdString()) == context);
        QCOMPARE(again.order()->getTotalPrice(), context.order()->getTotalPrice());
        // Decimals are written as their plain text.
        QCOMPARE(written["order"]["discountAmount"], Json("150.5"));
        // The index 4 is the line with quantity 0.255. As text it comes back exactly, while the
        // points below are a double and stay a JSON number.
        QCOMPARE(written["order"]["orderItems"][4]["primary"]["quantity"], Json("0.255"));
        QCOMPARE(written["order"]["loyalty"]["orderPointsSpent"], Json(150.5));
    }

    void writersKeepTheDocumentedOrder() {
        const Json written = AppContext::fromJson(fixture()).toJson();
        // keys() joins all names, so a moved, missing or additional key makes the comparison fail.
        QCOMPARE(keys(written),
                 QString("terminalId,greetingText,greetingLogoImage,greetingPromoImages,"
                         "currentIikoScreen,orderOpened,order"));
        QCOMPARE(keys(written["order"]),
                 QString("orderItems,id,number,loyalty,client,discountAmount,status"));
        QCOMPARE(keys(written["order"]["orderItems"][2]),
                 QString("itemType,primary,secondary,modifiers"));
        // This line has no second product, and the key is left out rather than written as null.
        QCOMPARE(keys(written["order"]["orderItems"][3]), QString("itemType,primary,modifiers"));
        QCOMPARE(keys(written["order"]["orderItems"][0]["primary"]),
                 QString("name,quantity,price,modifiers"));
        QCOMPARE(keys(written["order"]["client"]),
                 QString("name,surname,phoneNumber,cardNumber,imageUrl"));
        QCOMPARE(keys(written["order"]["loyalty"]),
                 QString("recommendations,promotions,anonymousGreetingText,anonymousLoyaltyText,"
                         "anonymousQrData,clientGreetingMessage,clientPointsTotal,"
                         "clientPointsAvailable,orderPointsSpent,orderPointsEarned,"
                         "promotionsApplied,bonusEarnEnabled,loyaltyEnabled"));
        QCOMPARE(keys(written["order"]["loyalty"]["recommendations"][0]),
                 QString("name,tags,imageUrl,price,weight,weightType"));
    }

    void equalityFollowsTheJsonText() {
        const AppContext a = AppContext::fromJson(fixture());
        const AppContext b = AppContext::fromJson(fixture());
        QVERIFY(a == b);
        // Equal records need equal hashes, or lookups in hashed containers would miss them.
        QCOMPARE(a.hash(), b.hash());
        // "450.00" and 450 are the same decimal, so the records are equal.
        Json changed = fixture();
        changed["order"]["orderItems"][1]["primary"]["price"] = 450;
        QVERIFY(AppContext::fromJson(changed) == a);
        // The counter-check: a price that really differs, deep inside the tree, must make the
        // whole contexts unequal.
        changed["order"]["orderItems"][1]["primary"]["price"] = 451;
        QVERIFY(!(AppContext::fromJson(changed) == a));
        // toString() puts the type name in front of the JSON text, and name comes first as in the
        // writer's key order.
        QVERIFY(a.order()->client()->toString().starts_with("Client: {\"name\":\"Анна\""));
    }

    void wrongTypeDeepInside_data() {
        // Pointer says where the bad value is put, in JSON pointer form such as
        // /order/orderItems/0. Path is how the error must report the same place,
        // order.orderItems[0].
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("path");
        QTest::newRow("decimal text with words")
            << "/order/orderItems/0/primary/price" << QByteArray("'390 руб'")
            << "order.orderItems[0].primary.price";
        QTest::newRow("modifier price is an object")
            << "/order/orderItems/1/primary/modifiers/1/price" << QByteArray("{}")
            << "order.orderItems[1].primary.modifiers[1].price";
        QTest::newRow("boolean quantity")
            << "/order/orderItems/2/secondary/quantity" << QByteArray("true")
            << "order.orderItems[2].secondary.quantity";
        QTest::newRow("line is text")
            << "/order/orderItems/3" << QByteArray("'борщ'") << "order.orderItems[3]";
        // Integers, flags and reals are refused as text. Decimal fields do accept it, which is why
        // the first row needs text that is no number.
        QTest::newRow("number as text") << "/order/number" << QByteArray("'127'") << "order.number";
        // A null field counts as missing, but a null inside a list of texts is an error.
        QTest::newRow("null inside a text list")
            << "/order/loyalty/promotions/0/tags/0" << QByteArray("null")
            << "order.loyalty.promotions[0].tags[0]";
        QTest::newRow("flag as text") << "/order/loyalty/bonusEarnEnabled" << QByteArray("'true'")
                                      << "order.loyalty.bonusEarnEnabled";
        QTest::newRow("real as text") << "/order/loyalty/orderPointsSpent" << QByteArray("'150'")
                                      << "order.loyalty.orderPointsSpent";
        QTest::newRow("client is a list") << "/order/client" << QByteArray("[]") << "order.client";
        QTest::newRow("list is text")
            << "/greetingPromoImages" << QByteArray("'a.jpg'") << "greetingPromoImages";
        QTest::newRow("text is a number") << "/terminalId" << QByteArray("42") << "terminalId";
        QTest::newRow("flag is a number") << "/orderOpened" << QByteArray("1") << "orderOpened";
        // 1e30 lies far beyond even a 64-bit integer, so it has to be refused and not cut to some
        // other number.
        QTest::newRow("integer out of range")
            << "/order/loyalty/clientPointsTotal" << QByteArray("1e30")
            << "order.loyalty.clientPointsTotal";
    }
    void wrongTypeDeepInside() {
        QFETCH(QString, pointer);
        QFETCH(QByteArray, value);
        QFETCH(QString, path);
        Json broken = fixture();
        // Replaces the one value that the pointer names and leaves the rest of the fixture valid,
        // so the reported path can come from no other place.
        broken[Json::json_pointer(pointer.toStdString())] = json(value.toStdString());
        // Both roads: from a Json tree and straight from the text.
        try {
            AppContext::fromJson(broken);
            // Reached only if decoding succeeds. An exception of another type is not caught here,
            // so it fails the test as well.
            QFAIL("decoded a context with a wrong type inside");
        } catch (const JsonFormatError& e) {
            QCOMPARE(QString::fromStdString(e.path()), path);
        }
        try {
            AppContext::fromJsonText(broken.dump());
            QFAIL("decoded a context text with a wrong type inside");
        } catch (const JsonFormatError& e) {
            QCOMPARE(QString::fromStdString(e.path()), path);
        }
    }

    void notAnObject() {
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, AppContext::fromJson(json("[]")));
        // Json() is null. A null field means missing, but null in place of the whole context is
        // refused.
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, AppContext::fromJson(Json()));
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, AppContext::fromJsonText("\"context\""));
    }

    void truncatedText() {
        const std::string text = fixtureText().toStdString();
        // Each cut ends before the last closing brace, so no prefix is a complete object; the
        // first one is the empty text. The step of 37 samples the text instead of parsing each
        // possible prefix. Syntax errors must arrive as JsonFormatError, like errors of type.
        const std::size_t end = text.rfind('}');
        for (std::size_t cut = 0; cut < end; cut += 37) {
            QVERIFY_THROWS_EXCEPTION(JsonFormatError,
                                     AppContext::fromJsonText(text.substr(0, cut)));
        }
    }

    void invalidUtf8IsRejectedAtRead() {
        std::string text = fixtureText().toStdString();
        // The two bytes replaced are the first letter of the name in UTF-8. FF and FE occur in no
        // valid UTF-8 text, and the length stays the same, so the JSON structure around them is
        // untouched.
        text.replace(text.find("Анна"), 2, "\xFF\xFE");
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, AppContext::fromJsonText(text));
    }

    void invalidUtf8BuiltInCodeDoesNotBreakWriters() {
        Json built = Json::object();
        // D0 opens a two-byte UTF-8 character whose second byte is absent. A value set in code
        // does not pass the text parser, so the broken byte reaches the record.
        built["greetingText"] = std::string("Привет \xD0");
        const AppContext context = AppContext::fromJson(built);
        // Compares only the part before the broken byte and leaves open what is written in its
        // place. What matters is that toString() and the comparison below finish without throwing.
        QVERIFY(context.toString().starts_with("AppContext: {\"greetingText\":\"Привет "));
        QVERIFY(context == AppContext::fromJson(built));
    }

    void tenMegabyteTexts() {
        Json big = fixture();
        const std::string greeting(std::size_t{10} * 1024 * 1024, 'a');
        big["greetingText"] = greeting;
        // A long text is valid by itself and must arrive in full; the limits below concern
        // decimals.
        const AppContext context = AppContext::fromJsonText(big.dump());
        QCOMPARE(context.greetingText()->size(), greeting.size());

        QElapsedTimer timer;
        // Started after the large decode, so that the time limit covers just the two refusals.
        timer.start();
        // More than ten million digits in a decimal field have to be turned down without lengthy
        // arithmetic.
        big["order"]["discountAmount"] = std::string(std::size_t{10} * 1024 * 1024, '9');
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, AppContext::fromJson(big));
        // Short to write, but about a billion digits when written out. A limit on the length of
        // the text would not catch it, so the exponent has to be checked too.
        big["order"]["discountAmount"] = "1e999999999";
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, AppContext::fromJson(big));
        QVERIFY(timer.elapsed() < 2000);
    }

    void moneyBeyondDoubleStaysExact() {
        // The price has 32 significant digits, and a double holds about 17. It is a bare JSON
        // number here, so the exact digits must survive the parser as well.
        const AppContext context = AppContext::fromJsonText(
            "{\"order\":{\"orderItems\":[{\"primary\":{\"quantity\":1,"
            "\"price\":123456789012345678901234567890.55}}],"
            "\"discountAmount\":0.3333333333333333333333333333}}");
        // The order total equals the price of its one product: the discount is not subtracted by
        // getTotalPrice().
        QCOMPARE(context.order()->getTotalPrice(), dec("123456789012345678901234567890.55"));
        QCOMPARE(context.order()->discountAmount(), dec("0.3333333333333333333333333333"));
    }
};

// No window system is needed, so the tests run under a QCoreApplication.
QTEST_GUILESS_MAIN(AppContextTest)
#include "appcontexttest.moc"
