// The order screens' decisions and texts as tables (home screen choice, order rows, summary
// figures, payment texts), the incremental list model under QAbstractItemModelTester, the
// price-column pass, and the order panel loaded offscreen with fixture contexts.

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include "OrderFixtures.h"
#include "UiTestSupport.h"
#include "app/branding/text/Translate.h"
#include "app/branding/text/TranslatorService.h"
#include "app/models/AppContext.h"
#include "app/models/Order.h"
#include "app/services/intake/ServiceAppContext.h"
#include "app/services/scale/ServiceDisplayScale.h"
#include "support/format/Decimal.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/home/DialogPaymentModel.h"
#include "ui/home/ScreenHomeModel.h"
#include "ui/order/OrderLinesModel.h"
#include "ui/order/OrderRows.h"
#include "ui/order/WidgetOrderItemPriceWidthController.h"
#include "ui/order/WidgetOrderModel.h"
#include "ui/widgets/CounterText.h"

using namespace vitrel;
using app::models::AppContext;
using app::models::Order;
using ordertest::Json;
using ordertest::line;
using ordertest::modifier;
using ordertest::product;
using ui::order::OrderLinesModel;
using ui::order::OrderRow;

// The data tables carry Json values, and addColumn and QFETCH pass them through QVariant, which
// needs the type known to Qt's meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ordertest::Json)

namespace {

// Goes through Order::fromJson and does not build an Order by hand, so the row tests start from
// the same JSON shape that a context brings.
Order orderOf(Json lines, std::int64_t number = 1) {
    return Order::fromJson(Json{{"orderItems", lines}, {"number", number}});
}

// Writes each row as one short string, so that a table can list a whole order and a failed
// comparison can be read. "M20 МЁД|1|+ 50" is a modifier at indent 20 with its name, quantity and
// amount; "--" divides two lines of the order and "-" divides parts within one. Gaps are left out,
// so they need checks of their own.
QStringList describe(const std::vector<OrderRow>& rows) {
    QStringList out;
    for (const auto& r : rows) {
        switch (r.kind) {
            case OrderRow::Kind::Product:
                // The three strings go in with a single arg call, so a percent sign in a dish name
                // is not taken for a placeholder.
                out << QString("P%1 %2|%3|%4").arg(r.indent).arg(r.name, r.quantity, r.amount);
                break;
            case OrderRow::Kind::ModifiersTitle:
                out << QString("T%1").arg(r.indent);
                break;
            case OrderRow::Kind::Modifier:
                out << QString("M%1 %2|%3|%4").arg(r.indent).arg(r.name, r.quantity, r.amount);
                break;
            case OrderRow::Kind::Divider:
                out << (r.lineDivider ? "--" : "-");
                break;
        }
    }
    return out;
}

}  // namespace

// Two kinds of test share this fixture. The table tests call the decision and text functions
// directly with an Order or AppContext made from JSON. The screen tests put a JSON context into
// `contexts`, load the QML panel and then read items by object name, mostly with QTRY checks
// because the panel follows through the event loop. init() makes a new environment and context
// service for each test, and cleanup() fails a test whose QML gave warnings.
class OrderPanelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<uitest::UiEnvironment> ui;
    // The way into the screens: setContextJson here is what a loaded panel reacts to. The registry
    // holds the same object, so the panel's model and the test work on one service.
    std::shared_ptr<app::services::ServiceAppContext> contexts;
    // Filled by the views through the pointer that view() passes on, and checked in cleanup(). It
    // is a member so that it outlives the view, which is local to each test.
    QList<QQmlError> qmlWarnings;

    std::unique_ptr<QQuickView> view(const QString& file, QSize size = {1024, 768}) {
        return ui->view(file, size, &qmlWarnings);
    }

    // What one walk over the panel finds. Comparing the two fields shows whether the column fits
    // its widest text exactly, with neither a cut nor spare room.
    struct PriceColumn {
        QList<qreal> widths;   // of the visible price cells
        qreal widestText = 0;  // the widest amount and currency among them
    };
    // Walks the item tree from the root and leaves out everything below an invisible item. Each
    // priceCell must hold a priceContent item. Rows that the list has not made into items cannot
    // be seen here, so for a long order the result covers only the rows that exist as items.
    static PriceColumn priceColumn(QQuickItem* root) {
        PriceColumn column;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (!item->isVisible()) return;
            if (item->objectName() == "priceCell") {
                column.widths << item->width();
                auto* content = uitest::find(item, "priceContent");
                column.widestText = std::max(column.widestText, content->implicitWidth());
            }
            for (auto* child : item->childItems()) walk(child);
        };
        walk(root);
        return column;
    }
    // The least width in screen pixels: 70 design units times the current horizontal scale. It is
    // asked for on each call because the scale can change.
    static qreal minimumCellWidth() {
        return 70 *
               support::registry::locate<app::services::ServiceDisplayScale>()->horizontalFactor();
    }
    // Counts the visible items the list has made, which for a long order is far fewer than the
    // rows of its model.
    static int itemRows(QQuickItem* list) {
        auto* content = list->property("contentItem").value<QQuickItem*>();
        int n = 0;
        for (auto* child : content->childItems()) n += child->isVisible() ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void init() {
        // The environment comes first, because the next statement looks the event bus up in the
        // registry.
        ui = std::make_unique<uitest::UiEnvironment>();
        contexts = std::make_shared<app::services::ServiceAppContext>(
            vitrel::support::registry::locate<vitrel::support::events::ToolsEventBus>());
        support::registry::ServiceRegistry::instance().registerSingleton(contexts);
        // Warnings of the test before must not be charged to this one.
        qmlWarnings.clear();
    }
    void cleanup() {
        // A misspelt role or property shows up here, not as a transparent picture.
        for (const auto& w : qmlWarnings) qWarning() << w.toString();
        QVERIFY(qmlWarnings.isEmpty());
        // Taken down in the reverse order of init(): the context service goes before the
        // environment it was made in.
        contexts.reset();
        ui.reset();
    }

    void homeDecision_data() {
        QTest::addColumn<Json>("context");
        QTest::addColumn<int>("images");  // greeting images left after filtering
        QTest::addColumn<int>("promotions");
        QTest::addColumn<QString>("shown");  // idle / panels [+client] [+promo] [+payment]
        // A null Json stands for no context at all and reaches the decision as a null pointer,
        // unlike the empty object two rows below.
        QTest::newRow("no context yet") << Json(nullptr) << 0 << 0 << "panels";
        // The idle screen needs both a closed order and at least one picture. The next rows take
        // these away one at a time.
        QTest::newRow("closed order, pictures") << Json{{"orderOpened", false}} << 2 << 0 << "idle";
        // A missing orderOpened reads as false, so an empty context counts as closed.
        QTest::newRow("orderOpened absent, pictures") << Json::object() << 1 << 0 << "idle";
        QTest::newRow("closed order, no picture left")
            << Json{{"orderOpened", false}} << 0 << 0 << "panels";
        QTest::newRow("open order, pictures") << Json{{"orderOpened", true}} << 2 << 0 << "panels";
        // The terminal's screen name is enough for the payment part; no order has to be there.
        QTest::newRow("payment screen without order")
            << Json{{"orderOpened", true}, {"currentIikoScreen", "OrderPayScreen"}} << 0 << 0
            << "panels+payment";
        // The other way to the payment part: the status of the order, whatever screen the terminal
        // shows.
        QTest::newRow("paid but open")
            << Json{{"orderOpened", true}, {"order", {{"status", "Closed"}}}} << 0 << 0
            << "panels+payment";
        // With the order closed and a picture left, the idle screen is chosen and the payment flag
        // stays off, although the payment screen is named.
        QTest::newRow("payment screen beats pictures, order closed")
            << Json{{"orderOpened", false}, {"currentIikoScreen", "OrderPayScreen"}} << 1 << 0
            << "idle";
        QTest::newRow("client and promotions")
            << Json{{"orderOpened", true}, {"order", {{"client", {{"name", "Анна"}}}}}} << 0 << 2
            << "panels+client+promo";
        // Zero promotions, yet one recommendation in the order's loyalty data is enough to show
        // the bar.
        QTest::newRow("recommendations alone show the bar")
            << Json{{"orderOpened", true},
                    {"order", {{"loyalty", {{"recommendations", {{{"name", "Медовик"}}}}}}}}}
            << 0 << 0 << "panels+promo";
    }
    void homeDecision() {
        QFETCH(Json, context);
        QFETCH(int, images);
        QFETCH(int, promotions);
        QFETCH(QString, shown);
        std::optional<AppContext> c;
        // The context stays absent for a null Json, so the call below can pass a null pointer.
        if (!context.is_null()) c = AppContext::fromJson(context);
        // Only the number of pictures matters here, so one address is repeated.
        std::vector<std::string> pictures(std::size_t(images), "https://img.example/p.png");
        const auto d =
            ui::home::HomeDecision::of(c ? &*c : nullptr, pictures, std::size_t(promotions));
        // The parts are added in a fixed order, client, promo, payment, and the table has to write
        // them in that order. An added flag shows up as extra text, so each row also proves that
        // the other parts are off.
        QString got = d.showIdle ? "idle" : "panels";
        if (d.showClient) got += "+client";
        if (d.showPromoBar) got += "+promo";
        if (d.showPayment) got += "+payment";
        QCOMPARE(got, shown);
    }

    void orderRows_data() {
        QTest::addColumn<Json>("lines");
        QTest::addColumn<QStringList>("rows");
        // Rows that show an amount, which is not the same as all product and modifier rows: a name
        // row and a modifier with quantity 0 have no price cell.
        QTest::addColumn<int>("expected");  // price cells: the reports of one pass
        // Names are shown in capitals, and the quantity column is empty for a single piece.
        QTest::newRow("quantity 1 shows none, a bracketed group leaves one blank")
            << Json::array({line(product("Суп [обед] дня", 1, 250))})
            << QStringList{"P0 СУП ДНЯ||250"} << 1;
        // 299.90 × 2.5 = 749.75. The price is given as a string so that it does not pass through a
        // binary fraction on its way in.
        QTest::newRow("quantity 2.5 and exact dish total 299.90 × 2.5")
            << Json::array({line(product("Пельмени", 2.5, "299.90"))})
            << QStringList{"P0 ПЕЛЬМЕНИ|2.50|749.75"} << 1;
        // 1234.5 × 2 = 2469, grouped as "2 469". 0.333 × 3 = 0.999 is cut to 0.99 and not rounded
        // up to 1, and the quantity is cut to 0.33 in the same way.
        QTest::newRow("1234.5 × 2 grouped; 0.333 × 3 cut to 0.99")
            << Json::array({line(product("Торт", 2, 1234.5)), line(product("Сыр", "0.333", 3))})
            << QStringList{"P0 ТОРТ|2|2 469", "--", "P0 СЫР|0.33|0.99"} << 2;
        // Nothing is left of the name, but the row stays with its quantity and amount, 3 × 10 =
        // 30, so no charge disappears from the list.
        QTest::newRow("name of a bracket group only is empty")
            << Json::array({line(product(" [служебное] ", 3, 10))}) << QStringList{"P0 |3|30"} << 1;
        // Three cases side by side: quantity 0 leaves quantity and amount blank, price 0 shows a
        // bare "0", and a real price gets the plus. The first of them reports no width, so four
        // named rows give 3 reports.
        QTest::newRow("modifiers: 0 name only, price 0 without plus, price 50 with plus")
            << Json::array({line(product("Чай", 1, 100),
                                 Json::array({modifier("Без сахара", 0, 0), modifier("Лёд", 1, 0),
                                              modifier("Мёд", 1, 50)}))})
            << QStringList{"P0 ЧАЙ||100", "T20", "M20 БЕЗ САХАРА||", "M20 ЛЁД|1|0",
                           "M20 МЁД|1|+ 50"}
            << 3;
        // A second product with an empty name does not count as one. The order stays a single
        // product at indent 0, with the line's own modifier first and the product's after it.
        QTest::newRow("placeholder secondary: one product, its modifiers after the line's")
            << Json::array({line(product("Чай", 1, 100, Json::array({modifier("Лимон", 1, 20)})),
                                 Json::array({modifier("Кружка", 1, 0)}), product("", 1, 0))})
            << QStringList{"P0 ЧАЙ||100", "T20", "M20 КРУЖКА|1|0", "M20 ЛИМОН|1|+ 20"} << 3;
        // The first row is a name without quantity or amount. The line's modifier follows at 20, 2
        // × 15 = 30, then each product at 20 with its own modifiers at 40. Four rows show an
        // amount: ХЛЕБ, ЛАНЧ, СОУС and КОМПОТ.
        QTest::newRow("two products: name row, then both in full")
            << Json::array({line(product("Ланч", 1, 450, Json::array({modifier("Соус", 1, 30)})),
                                 Json::array({modifier("Хлеб", 2, 15)}), product("Компот", 1, 0))})
            << QStringList{"P0 ЛАНЧ||",       "T20", "M20 ХЛЕБ|2|+ 30", "-", "P20 ЛАНЧ||450", "T40",
                           "M40 СОУС|1|+ 30", "-",   "P20 КОМПОТ||0"}
            << 4;
    }
    void orderRows() {
        QFETCH(Json, lines);
        QFETCH(QStringList, rows);
        QFETCH(int, expected);
        const Order order = orderOf(lines);
        QCOMPARE(describe(ui::order::orderRows(order)), rows);
        // The count is worked out apart from the rows but has to agree with them: the width pass
        // waits for exactly this many reports, and one too many would keep it from ever
        // completing.
        QCOMPARE(ui::order::expectedPriceReports(order), expected);
    }

    // Bracketed groups go; the words on either side keep one blank between them.
    void productNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // Taking the group out leaves a blank on each side, which must become one.
        QTest::newRow("between two words") << "Чай чёрный [чайник] 0,5 л"
                                           << "ЧАЙ ЧЁРНЫЙ 0,5 Л";
        // Here no blank is left over, so one has to be put in or the two words would run together.
        QTest::newRow("without blanks around") << "Чай[чайник]чёрный"
                                               << "ЧАЙ ЧЁРНЫЙ";
        // The tab counts as a blank too and disappears with the others.
        QTest::newRow("many blanks become one") << "Чай   [чайник]\t  чёрный"
                                                << "ЧАЙ ЧЁРНЫЙ";
        QTest::newRow("at the start") << "[бар] Морс"
                                      << "МОРС";
        QTest::newRow("at the end") << "Морс [бар]"
                                    << "МОРС";
        QTest::newRow("two groups in a row count as one") << "Суп [обед] [ланч] дня"
                                                          << "СУП ДНЯ";
        QTest::newRow("two groups apart") << "[1] Суп [обед] дня [2]"
                                          << "СУП ДНЯ";
        // The single blank is not kept before a comma; "СУП , 300 Г" would be wrong.
        QTest::newRow("before a comma") << "Суп [острый], 300 г"
                                        << "СУП, 300 Г";
        // Likewise no blank is kept after an opening parenthesis.
        QTest::newRow("inside parentheses") << "Суп ([острый] 300 г)"
                                            << "СУП (300 Г)";
        QTest::newRow("only a group") << " [служебное] "
                                      << "";
        // Without a closing bracket there is no group, so the rest of the name is not thrown away.
        QTest::newRow("no closing bracket stays") << "Вода [0,5"
                                                  << "ВОДА [0,5";
        // Blanks are joined only around a removed group: the two inside this name stay, and only
        // the ends are trimmed.
        QTest::newRow("no bracket: trimmed only") << "  Морс  клюквенный "
                                                  << "МОРС  КЛЮКВЕННЫЙ";
    }
    void productNames() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(ui::order::productName(name.toStdString()), shown);
    }

    void gapsBetweenLines() {
        // The order gives seven rows: 0 is А, 1 a divider, 2 is Б, 3 the modifiers' title, 4 is В,
        // 5 a divider and 6 is Г. The indexes below rest on this layout.
        const auto rows = ui::order::orderRows(orderOf(Json::array(
            {line(product("А", 1, 1)), line(product("Б", 1, 1), Json::array({modifier("В", 1, 1)})),
             line(product("Г", 1, 1))})));
        QCOMPARE(rows[0].topGap, 0.0);         // the first line starts at the top
        QCOMPARE(rows[1].topGap, 12.0);        // a line without modifiers: 12 below it
        QCOMPARE(rows[2].topGap, 12.0);        // later lines: 12 above the product
        QCOMPARE(rows[5].topGap, 17.0);        // a line with modifiers: 17 below it
        QCOMPARE(rows.back().bottomGap, 0.0);  // nothing below the last line
    }

    // Rows kept from the order before must be exactly what a fresh build makes, whatever
    // changed: a modifier's price, a line added in the middle, lines gone, a second product, the
    // brand's texts.
    void rowsBuilderKeepsOnlyWhatStayed() {
        // The pieces differ in one place each: b2 from b only in a modifier's price, dPlaceholder
        // from d only in the second product's empty name.
        const Json a = line(product("Суп", 1, 250));
        const Json b = line(product("Чай", 1, 100), Json::array({modifier("Мёд", 1, 50)}));
        const Json b2 = line(product("Чай", 1, 100), Json::array({modifier("Мёд", 1, 60)}));
        const Json c = line(product("Сыр", 2, 30));
        const Json d = line(product("Ланч", 1, 450), Json::array({modifier("Хлеб", 2, 15)}),
                            product("Компот", 1, 0));
        const Json dPlaceholder = line(product("Ланч", 1, 450),
                                       Json::array({modifier("Хлеб", 2, 15)}), product("", 1, 0));
        // The order of the steps matters, since each is compared with the rows left by the one
        // before. They cover a change in the middle, an insertion that moves later lines,
        // removals, a placeholder that becomes a real product, and an empty order.
        const std::vector<Json> steps{Json::array({a, b, c}),
                                      Json::array({a, b2, c}),
                                      Json::array({a, d, b2, c}),
                                      Json::array({a, c}),
                                      Json::array({a, dPlaceholder}),
                                      Json::array({a, d}),
                                      Json::array({c}),
                                      Json::array()};
        // One builder lives through all the steps and so carries rows over, while orderRows starts
        // from nothing and serves as the yardstick.
        ui::order::OrderRowsBuilder builder;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Order order = orderOf(steps[i]);
            const auto kept = builder.build(order);
            const auto fresh = ui::order::orderRows(order);
            // Compared as text first, because that failure shows which row differs; the full
            // comparison after it also covers the fields that describe() leaves out.
            QCOMPARE(describe(kept), describe(fresh));
            QVERIFY2(kept == fresh, qPrintable(QString("step %1").arg(i)));
        }
        // The same order with other texts: a builder that looked only at the lines would hand back
        // rows in the old wording. The last check goes from capitals back to the name as written.
        const Order order = orderOf(Json::array({a, b}));
        const ui::order::OrderRowTexts lower{false, "Добавки"};
        const ui::order::OrderRowTexts upper{true, "ДОБАВКИ"};
        QVERIFY(builder.build(order, lower) == ui::order::OrderRowsBuilder().build(order, lower));
        QVERIFY(builder.build(order, upper) == ui::order::OrderRowsBuilder().build(order, upper));
        QCOMPARE(builder.build(order, lower)[0].name, QString("Суп"));
    }

    void titles() {
        // A negative number means none and leaves the bare title; 0 is a number like any other and
        // is shown.
        QCOMPARE(ui::order::orderTitle(-1), QString("ЗАКАЗ"));
        QCOMPARE(ui::order::orderTitle(0), QString("ЗАКАЗ 0"));
    }

    // The counters end on these texts: the exact amounts in the cost line's format.
    void summaryFigures_data() {
        QTest::addColumn<Json>("order");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("discount");
        // Total = cost - discount - points spent, given as a number and as the text the counter
        // ends on.
        QTest::addColumn<qreal>("total");
        QTest::addColumn<QString>("totalText");
        QTest::addColumn<QString>("points");
        QTest::newRow("empty") << Json::object() << "0"
                               << "0" << 0.0 << "0"
                               << "0";
        // 50.004 becomes 50.00 first, so 1000 - 150 - 50 = 800. Subtracting the raw value would
        // give 799.996.
        QTest::newRow("points rounded to two places before subtraction")
            << Json{{"orderItems", {line(product("А", 1, 1000))}},
                    {"discountAmount", 150},
                    {"loyalty", {{"orderPointsSpent", 50.004}}}}
            << "1 000"
            << "150" << 800.0 << "800"
            << "50";
        QTest::newRow("999.99 without discount stays 999.99")
            << Json{{"orderItems", {line(product("А", 1, "999.99"))}}} << "999.99"
            << "0" << 999.99 << "999.99"
            << "0";
        // 100 - 12.5 = 87.5. An amount with kopecks is written with two places, a whole one with
        // none.
        QTest::newRow("points 12.5") << Json{{"orderItems", {line(product("А", 1, 100))}},
                                             {"loyalty", {{"orderPointsSpent", 12.5}}}}
                                     << "100"
                                     << "0" << 87.5 << "87.50"
                                     << "12.50";
        // 100 - 70 - 50 = -20. The total is not held at zero.
        QTest::newRow("discount and points above the cost")
            << Json{{"orderItems", {line(product("А", 1, 100))}},
                    {"discountAmount", 70},
                    {"loyalty", {{"orderPointsSpent", 50}}}}
            << "100"
            << "70" << -20.0 << "-20"
            << "50";
        // 1235 - 123.50 = 1111.50, so neither the discount nor the total may be rounded to whole
        // units.
        QTest::newRow("10 % of 1 235: the terminal's 1 111.50")
            << Json{{"orderItems", {line(product("А", 1, 1235))}}, {"discountAmount", "123.50"}}
            << "1 235"
            << "123.50" << 1111.5 << "1 111.50"
            << "0";
        QTest::newRow("a discount under half a rouble is not 0")
            << Json{{"orderItems", {line(product("А", 1, 100))}}, {"discountAmount", 0.3}} << "100"
            << "0.30" << 99.7 << "99.70"
            << "0";
        // 2000.04 + 757.90 = 2757.94: the lines are added with their kopecks.
        QTest::newRow("kopecks of the lines reach the total")
            << Json{{"orderItems",
                     {line(product("А", 1, "2000.04")), line(product("Б", 1, "757.90"))}}}
            << "2 757.94"
            << "0" << 2757.94 << "2 757.94"
            << "0";
        // 10 - 10.25 = -0.25. The sign has to be kept although the whole part is 0.
        QTest::newRow("a negative total with kopecks")
            << Json{{"orderItems", {line(product("А", 1, 10))}}, {"discountAmount", "10.25"}}
            << "10"
            << "10.25" << -0.25 << "-0.25"
            << "0";
    }
    void summaryFigures() {
        QFETCH(Json, order);
        QFETCH(QString, cost);
        QFETCH(QString, discount);
        QFETCH(qreal, total);
        QFETCH(QString, totalText);
        QFETCH(QString, points);
        const auto f = ui::order::OrderFigures::of(Order::fromJson(order));
        QCOMPARE(f.costText, cost);
        QCOMPARE(f.discountText, discount);
        // Qt compares floating-point values with a small tolerance, so it is the text on the next
        // line that pins the exact digits.
        QCOMPARE(f.total, total);
        QCOMPARE(f.totalText, totalText);
        QCOMPARE(f.pointsSpentText, points);
    }

    void counterText_data() {
        QTest::addColumn<qreal>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("grouped") << 1234567.0 << "1 234 567";
        // This format has whole units only. The summary's own text for the same value is "999.99",
        // so the two are not interchangeable.
        QTest::newRow("999.99 rounds up") << 999.99 << "1 000";
        QTest::newRow("half away from zero") << 2.5 << "3";
        // Mirrors the row above: 2.5 gives 3 and -2.5 gives -3, where rounding upwards would give
        // -2.
        QTest::newRow("negative half") << -2.5 << "-3";
        QTest::newRow("negative") << -20.0 << "-20";
        QTest::newRow("zero") << 0.0 << "0";
        // Rounding gives a negative zero here, and its sign must not reach the screen.
        QTest::newRow("-0.4 is 0") << -0.4 << "0";
    }
    void counterText() {
        QFETCH(qreal, value);
        QFETCH(QString, text);
        QCOMPARE(ui::widgets::CounterText::format(value), text);
    }

    // Every client / earning / points combination: a sentence that stops in the middle is only
    // used where the points line goes on with it.
    void paymentTexts_data() {
        QTest::addColumn<Json>("context");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("points");
        // Builds a paid order. A null client is left out of the JSON altogether, which is a
        // different case from a client whose name is empty.
        const auto closed = [](Json client, bool earn, int points) {
            Json order{{"status", "Closed"},
                       {"loyalty", {{"bonusEarnEnabled", earn}, {"orderPointsEarned", points}}}};
            if (!client.is_null()) order["client"] = client;
            return Json{{"order", order}};
        };
        // A default Json is null, which the helper above takes as "no client".
        const Json none;
        const Json unnamed{{"name", ""}};
        const Json anna{{"name", "Анна"}};
        const QString thanks = "Спасибо за заказ!";
        // The only row that is not paid: the screen name alone asks the guest to pay, and there is
        // no order to read points from.
        QTest::newRow("payment screen without order")
            << Json{{"currentIikoScreen", "OrderPayScreen"}} << false
            << "Пожалуйста, оплатите заказ"
            << "";
        QTest::newRow("no client, 0 points") << closed(none, true, 0) << true << thanks << "";
        QTest::newRow("no client, points: shown to loyalty clients only")
            << closed(none, true, 50) << true << thanks << "";
        QTest::newRow("no client, earning off") << closed(none, false, 50) << true << thanks << "";
        QTest::newRow("client without name, 0 points")
            << closed(unnamed, true, 0) << true << thanks << "";
        QTest::newRow("client without name, 120 points: points need a client, not a name")
            << closed(unnamed, true, 120) << true << thanks << "+120 баллов";
        QTest::newRow("client without name, earning off")
            << closed(unnamed, false, 120) << true << thanks << "";
        QTest::newRow("named client, 0 points: thanked by name")
            << closed(anna, true, 0) << true << "Анна, спасибо за заказ!"
            << "";
        QTest::newRow("named client, earning off: thanked by name")
            << closed(anna, false, 120) << true << "Анна, спасибо за заказ!"
            << "";
        // The word follows the Russian number forms: 116 takes "баллов" and 1, in the next row,
        // takes "балл".
        QTest::newRow("named client, 116 points: the sentence goes on in the points line")
            << closed(anna, true, 116) << true << "Анна, вам начислено"
            << "+116 баллов";
        QTest::newRow("named client, 1 point")
            << closed(anna, true, 1) << true << "Анна, вам начислено"
            << "+1 балл";
        // The name itself contains the placeholder. It must be put in once and not searched again,
        // or the text would be filled into itself.
        QTest::newRow("name with %s is put in once")
            << closed(Json{{"name", "%s и %s"}}, true, 1) << true << "%s и %s, вам начислено"
            << "+1 балл";
        QTest::newRow("name with %s, no points")
            << closed(Json{{"name", "%s"}}, true, 0) << true << "%s, спасибо за заказ!"
            << "";
    }
    void paymentTexts() {
        QFETCH(Json, context);
        QFETCH(bool, paid);
        QFETCH(QString, message);
        QFETCH(QString, points);
        const AppContext c = AppContext::fromJson(context);
        const auto t = ui::home::PaymentTexts::of(&c);
        QCOMPARE(t.paid, paid);
        // The title depends on the paid flag alone, so it needs no column.
        QCOMPARE(t.title, paid ? QString("ЗАКАЗ ОПЛАЧЕН") : QString("ОПЛАТА ЗАКАЗА"));
        QCOMPARE(t.message, message);
        // Number and word are joined and compared as one string, the blank between them included.
        // When no points are shown, the two parts are not looked at.
        QCOMPARE(t.pointsShown ? t.pointsNumber + t.pointsWord : QString(), points);
    }

    // A brand's own texts: the name form it gives is used; the thanks stay whole.
    void paymentTextsFollowTheBrand() {
        auto table = std::make_shared<app::branding::Translate>(std::filesystem::path());
        // The brand's table is tab-separated text: a heading row with the language, then one key
        // and its text per row. Only one key is given here.
        table->fill(app::branding::TranslatorService::parse(
            "Ключ\tru\ndialogPaymentSuccessMessageClientThanks\tЖдём вас снова, %s!\n"));
        // PaymentTexts::of takes nothing but the context, so the brand's table has to reach it
        // through the registry.
        support::registry::ServiceRegistry::instance().registerSingleton(table);
        const AppContext c = AppContext::fromJson(
            Json{{"order", {{"status", "Closed"}, {"client", {{"name", "Анна"}}}}}});
        // The order has no loyalty data, so no points are shown and the message is the whole
        // sentence of thanks, with the client's name in place of %s.
        QCOMPARE(ui::home::PaymentTexts::of(&c).message, QString("Ждём вас снова, Анна!"));
    }

    void listModelMovesOnlyWhatChanged() {
        OrderLinesModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The spies count the model's signals. `inserted` is cleared between steps, while
        // `changed` and `reset` add up over the whole test.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        model.setOrder(orderOf(ordertest::lunchLines(2)));
        // The row count with two lines, which is where the rows of the third line must begin.
        const int two = model.rowCount();
        QCOMPARE(inserted.count(), 1);

        // A new line: its rows are appended, nothing else is touched.
        inserted.clear();
        model.setOrder(orderOf(ordertest::lunchLines(3)));
        QCOMPARE(inserted.count(), 1);
        // The second argument of rowsInserted is the first new row. That it equals the old count
        // shows the rows were appended.
        QCOMPARE(inserted.at(0).at(1).toInt(), two);
        QCOMPARE(changed.count(), 0);

        // A changed quantity: one row's data.
        Json lines = ordertest::lunchLines(3);
        lines[1]["primary"]["quantity"] = 4;
        model.setOrder(orderOf(lines));
        QCOMPARE(changed.count(), 1);
        // Both ends of the reported range are the same row, so the quantity and anything else that
        // follows from it were sent as one change.
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(),
                 changed.at(0).at(1).toModelIndex().row());
        QCOMPARE(model.data(changed.at(0).at(0).toModelIndex(), OrderLinesModel::QuantityRole)
                     .toString(),
                 QString("4"));

        // Back to fewer lines, then none.
        model.setOrder(orderOf(ordertest::lunchLines(1)));
        // How many blocks the rows leave in is not fixed, only that they are removed and not
        // reset.
        QVERIFY(removed.count() >= 1);
        model.setOrder(orderOf(Json::array()));
        QCOMPARE(model.rowCount(), 0);
        model.setOrder(orderOf(ordertest::lunchLines(7)));
        QCOMPARE(int(model.rows().size()), model.rowCount());
        // Through growth, change and emptying there was no reset. A reset would make the list
        // throw away its row items and lose its place.
        QCOMPARE(reset.count(), 0);
    }

    void priceWidthPass() {
        ui::order::WidgetOrderItemPriceWidthController c;
        uitest::LogLines logs;
        // A pass is complete only after as many reports as are announced here, whatever their
        // values.
        c.restart(3);
        c.checkWidth(70);
        // The widest report comes in the middle, so a controller that kept the first or the last
        // one would fail.
        c.checkWidth(84.5);
        QVERIFY(!c.complete());
        c.checkWidth(71);
        QVERIFY(c.complete());
        QCOMPARE(c.maxWidth(), 84.5);
        c.checkWidth(200);  // after completion: ignored
        QCOMPARE(c.maxWidth(), 84.5);
        // One line for the pass: the ignored report of 200 must not log a second one.
        QCOMPARE(logs.matching("Orders fullCreated maxWidth[84.5]").size(), 1u);

        QCOMPARE(c.columnWidth(), 84.5);

        c.restart(2);  // fewer reports than expected: never complete
        c.checkWidth(90);
        QVERIFY(!c.complete());
        // One report of the two has come, so this pass stays open.
        QCOMPARE(c.reportedCount(), 1);
        QCOMPARE(c.columnWidth(), 84.5);  // the column keeps the last completed width

        // A completed pass may also make the column narrower: 84.5 goes down to 75.
        c.restart(1);
        c.checkWidth(75);
        QCOMPARE(c.columnWidth(), 75.0);
    }

    // The panel offscreen: equal price cells, as wide as the widest amount and currency, the
    // last line in view after an update, counters at their end values.
    void orderPanelOnScreen() {
        Json two = ordertest::orderContext(2, true, true, "OrderEditScreen", "New", 10);
        two["order"]["orderItems"].push_back(ordertest::lunchLines(6).back());  // "1 234.50"
        contexts->setContextJson(two);
        auto v = view(QStringLiteral("order/WidgetOrder.qml"), QSize(484, 768));
        QVERIFY(v);
        auto* root = v->rootObject();
        auto* model = root->property("model").value<ui::order::WidgetOrderModel*>();
        QVERIFY(model);
        // The cells report their widths as the list makes them, so the pass ends some time after
        // loading.
        QTRY_VERIFY(model->priceWidth()->complete());

        // Every price row of these three lines is in view: the column is the widest text.
        auto column = priceColumn(root);
        QCOMPARE(column.widths.size(), 6);
        for (qreal w : column.widths) QCOMPARE(w, column.widths.first());
        QCOMPARE(column.widths.first(), model->priceWidth()->maxWidth());
        // Guards the check that follows: were all the texts below the minimum, the column would
        // have the minimum width and prove nothing about the widest text.
        QVERIFY(column.widestText > minimumCellWidth());
        QVERIFY2(qAbs(column.widths.first() - column.widestText) < 0.01,
                 qPrintable(QString("column %1, widest text %2")
                                .arg(column.widths.first())
                                .arg(column.widestText)));

        // Many lines: the last one is scrolled into view.
        Json many = ordertest::orderContext(7, true, true, "OrderEditScreen", "New", 25);
        // Seven lines and three times seven more make 28, far more than fit in the panel.
        for (int i = 0; i < 3; ++i)
            for (const auto& l : ordertest::lunchLines(7)) many["order"]["orderItems"].push_back(l);
        contexts->setContextJson(many);
        auto* list = uitest::find(root, "orderList");
        QVERIFY(list);
        // Waits until the list is taller than its view. A list that fits whole shows its end
        // without any scrolling, and the next check would pass too early.
        QTRY_VERIFY(list->property("contentHeight").toReal() > list->height());
        QTRY_VERIFY(uitest::showsItsEnd(list));
        QTRY_VERIFY(model->priceWidth()->complete());
        column = priceColumn(root);
        QVERIFY(!column.widths.isEmpty());
        for (qreal w : column.widths) QCOMPARE(w, column.widths.first());
        // Only "at least as wide" this time: the widest amount may belong to a row that is not an
        // item at the moment, so the rows found here can all be narrower than the column.
        QVERIFY(column.widths.first() >= column.widestText - 0.01);
        // Only the rows in view (and a few around them) are items.
        QVERIFY(itemRows(list) < model->lines()->rowCount() / 2);

        // Counters end at their targets: points 10 → 25.
        auto* points = uitest::find(root, "pointsCounter");
        QVERIFY(points);
        // The counter runs towards its value, so the check waits, with a limit of 4 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(points->property("text").toString(), QString("+ 25"), 4000);
        auto* total = uitest::find(root, "totalCounter");
        QTRY_COMPARE_WITH_TIMEOUT(total->property("text").toString(), model->totalText() + " ₽",
                                  4000);
        QCOMPARE(uitest::find(root, "orderTitle")->property("text").toString(),
                 QString("ЗАКАЗ 47"));
    }

    // A changed line updates its row's item in place: no row is made again, none is lost.
    void changedLineKeepsItsRowItem() {
        Json order = ordertest::orderContext(3);
        contexts->setContextJson(order);
        auto v = view(QStringLiteral("order/WidgetOrder.qml"), QSize(484, 768));
        QVERIFY(v);
        auto* model = v->rootObject()->property("model").value<ui::order::WidgetOrderModel*>();
        auto* list = uitest::find(v->rootObject(), "orderList");
        // The list must have settled before an item is taken from it; scrolling makes and drops
        // row items.
        QTRY_VERIFY(uitest::showsItsEnd(list));
        const auto& rows = model->lines()->rows();
        const auto tea = std::find_if(rows.begin(), rows.end(),
                                      [](const OrderRow& r) { return r.name == "ЧАЙ ЧЁРНЫЙ"; });
        QVERIFY(tea != rows.end());
        // The index is kept, not the iterator, because the update below changes the rows the
        // iterator points into.
        const int row = int(tea - rows.begin());
        QQuickItem* item = nullptr;
        // itemAtIndex gives null for a row without an item, so the row has to be in or near the
        // view.
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item),
                                  Q_ARG(int, row));
        QVERIFY(item);
        // A QPointer turns null when its object is deleted, which is how a replaced text item
        // would be noticed.
        QPointer<QQuickItem> kept(uitest::find(item, "name"));
        QVERIFY(kept);

        order["order"]["orderItems"][2]["primary"]["name"] = "Чай зелёный";
        contexts->setContextJson(order);
        QTRY_VERIFY(model->lines()->rows()[std::size_t(row)].name == "ЧАЙ ЗЕЛЁНЫЙ");
        // Gives the event loop time for late deletions; without the wait, an item already marked
        // for removal could still look alive.
        QTest::qWait(50);
        QVERIFY(kept);  // the same text item, not a new one
        QCOMPARE(kept->property("text").toString(), QString("ЧАЙ ЗЕЛЁНЫЙ"));
        QQuickItem* now = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, now),
                                  Q_ARG(int, row));
        // The row's item is the same object as well, not just the text inside it.
        QCOMPARE(now, item);
    }

    // Lines arriving faster than the list scrolls (one every 20 ms, the scroll takes 100 ms):
    // the list still comes to rest at its end, with the newest line in view.
    void rapidUpdatesEndAtTheEnd() {
        Json order = ordertest::orderContext(20);
        contexts->setContextJson(order);
        auto v = view(QStringLiteral("order/WidgetOrder.qml"), QSize(484, 768));
        QVERIFY(v);
        auto* list = uitest::find(v->rootObject(), "orderList");
        QTRY_VERIFY(uitest::showsItsEnd(list));
        const auto lunch = ordertest::lunchLines(7);
        for (int i = 0; i < 15; ++i) {
            Json line = lunch.at(std::size_t(i) % lunch.size());
            line["primary"]["name"] = "Строка " + std::to_string(i);
            order["order"]["orderItems"].push_back(line);
            contexts->setContextJson(order);
            QTest::qWait(20);  // the next line comes while the scroll is still running
        }
        QTRY_VERIFY(uitest::showsItsEnd(list));
        QTRY_VERIFY(!list->property("moving").toBool());
        QTest::qWait(150);  // longer than a scroll: it has come to rest
        QVERIFY(uitest::showsItsEnd(list));
    }

    // A new display scale or design preset measures the column again (a new log line), and
    // the cells are again as wide as the widest text in its new font.
    void priceColumnFollowsScaleAndDesign() {
        Json order = ordertest::orderContext(2);
        order["order"]["orderItems"].push_back(ordertest::lunchLines(6).back());
        contexts->setContextJson(order);
        auto v = view(QStringLiteral("order/WidgetOrder.qml"), QSize(484, 768));
        QVERIFY(v);
        auto* root = v->rootObject();
        uitest::LogLines logs;
        // How many of these log lines have been seen. Each call below asks for more than that, so
        // an earlier measurement cannot pass for a new one.
        std::size_t lines = 0;
        const auto measuredAgain = [&] {
            QTRY_VERIFY(logs.matching("Orders fullCreated maxWidth[").size() > lines);
            lines = logs.matching("Orders fullCreated maxWidth[").size();
            // Walks the panel again at each try, since cells and texts change size at different
            // moments before they agree.
            QTRY_VERIFY(qAbs(priceColumn(root).widths.first() - priceColumn(root).widestText) <
                        0.01);
            const auto column = priceColumn(root);
            for (qreal w : column.widths) QCOMPARE(w, column.widths.first());
        };
        // Taken before the scale changes, to show later that the column really grew and was not
        // just measured again.
        const qreal small = priceColumn(root).widths.first();
        support::registry::locate<app::services::ServiceDisplayScale>()->init(
            app::services::ServiceDisplayScale::Window{1024, 768, 1.0});
        measuredAgain();
        QVERIFY(priceColumn(root).widths.first() > small);
        // Two designs in a row, each with its own wait: every switch has to start a measurement by
        // itself.
        ui->setDesign("classic", "dark");
        measuredAgain();
        ui->setDesign("modern", "light");
        measuredAgain();
    }

    void loyaltyCards_data() {
        QTest::addColumn<bool>("loyalty");
        QTest::addColumn<bool>("earn");
        QTest::addColumn<int>("cards");
        QTest::newRow("loyalty off") << false << false << 0;
        QTest::newRow("promotions only, full width") << true << false << 1;
        QTest::newRow("both cards") << true << true << 2;
    }
    void loyaltyCards() {
        QFETCH(bool, loyalty);
        QFETCH(bool, earn);
        QFETCH(int, cards);
        Json context = ordertest::orderContext(1, loyalty);
        context["order"]["loyalty"]["bonusEarnEnabled"] = earn;
        contexts->setContextJson(context);
        auto v = view(QStringLiteral("order/WidgetOrder.qml"), QSize(484, 768));
        QVERIFY(v);
        auto* block = uitest::find(v->rootObject(), "loyaltyBlock");
        // findVisible gives null for a hidden card, so counting the pointers that are not null
        // counts the cards on screen.
        auto* promo = uitest::findVisible(v->rootObject(), "promotionsCard");
        auto* pointsCard = uitest::findVisible(v->rootObject(), "pointsCard");
        QCOMPARE(int(promo != nullptr) + int(pointsCard != nullptr), cards);
        const qreal inset =
            5 * support::registry::locate<app::services::ServiceDisplayScale>()->horizontalFactor();
        // A single card is the promotions card; it takes the whole block less an inset of 5 design
        // units at the current scale.
        if (cards == 1) QCOMPARE(promo->width(), block->width() - inset);
        if (cards == 2) QCOMPARE(promo->width(), pointsCard->width());
        // Without cards the block takes no height, so no empty strip stays in the panel.
        if (cards == 0) QCOMPARE(block->height(), 0.0);
        if (pointsCard) {
            // Nothing earned: "0" without the plus.
            QCOMPARE(uitest::find(pointsCard, "pointsCounter")->property("text").toString(),
                     QString("0"));
        }
    }

    // The summary of an empty order: zeros in the muted colour, no dash.
    void emptySummary() {
        // An open order with no order object yet, the state before the first line arrives.
        contexts->setContextJson(Json{{"orderOpened", true}});
        auto v = view(QStringLiteral("order/WidgetOrder.qml"), QSize(484, 768));
        QVERIFY(v);
        auto* root = v->rootObject();
        QCOMPARE(uitest::find(root, "costValue")->property("text").toString(), QString("0"));
        QCOMPARE(uitest::find(root, "discountCounter")->property("text").toString(), QString("0"));
        QCOMPARE(uitest::find(root, "pointsValue")->property("text").toString(), QString("0"));
        QCOMPARE(uitest::find(root, "totalCounter")->property("text").toString(), QString("0 ₽"));
        QCOMPARE(uitest::find(root, "orderTitle")->property("text").toString(), QString("ЗАКАЗ"));
    }

    // The first amount is shown exact at once; a new one is counted in whole units and the
    // count ends on the exact amount, kopecks and all.
    void countersLandOnTheExactAmount() {
        // Price and discount are passed as strings, so amounts such as 2757.94 reach the order
        // with their exact digits.
        auto order = [](const char* price, const char* discount) {
            return Json{
                {"orderOpened", true},
                {"order",
                 {{"orderItems", {line(product("А", 1, price))}}, {"discountAmount", discount}}}};
        };
        contexts->setContextJson(order("2757.94", "0"));
        auto v = view(QStringLiteral("order/WidgetOrder.qml"), QSize(484, 768));
        QVERIFY(v);
        auto* root = v->rootObject();
        auto* total = uitest::find(root, "totalCounter");
        auto* discount = uitest::find(root, "discountCounter");
        // Compared without waiting: a first amount must not be counted up from zero.
        QCOMPARE(total->property("text").toString(), QString("2 757.94 ₽"));
        QCOMPARE(discount->property("text").toString(), QString("0"));

        contexts->setContextJson(order("1235", "123.50"));
        // Counting: whole numbers between the two amounts.
        QTRY_VERIFY(total->property("text").toString() != QString("2 757.94 ₽"));
        const QString moving = total->property("text").toString();
        // Caught on its way, the text has no decimal point; kopecks appear only when the count
        // ends.
        QVERIFY2(!moving.contains('.'), qPrintable(moving));
        // 1235 - 123.50 = 1111.50.
        QTRY_COMPARE_WITH_TIMEOUT(total->property("text").toString(), QString("1 111.50 ₽"),
                                  4000);
        QTRY_COMPARE_WITH_TIMEOUT(discount->property("text").toString(), QString("—123.50"), 4000);

        // Under half a rouble the discount still reads as what it is.
        contexts->setContextJson(order("100", "0.3"));
        // The dash is part of the counter's text and stands before a discount that is not zero.
        // 0.3 must read as 0.30 and not be rounded away to 0.
        QTRY_COMPARE_WITH_TIMEOUT(discount->property("text").toString(), QString("—0.30"), 4000);
        QTRY_COMPARE_WITH_TIMEOUT(total->property("text").toString(), QString("99.70 ₽"), 4000);
    }
};

// The tests open Qt Quick windows, so unlike a plain model test they need a GUI application
// object.
QTEST_MAIN(OrderPanelTest)
#include "orderpaneltest.moc"
#include "support/events/ToolsEventBus.h"
