// The promotions bar and the recommendation cards: their rules as tables (pages of the bar, the
// endless pager's arithmetic, the fitted promotion name and its highlight boxes, the highlight
// colours per preset, the cards' texts, measures, shared name size and colours), the items
// model under QAbstractItemModelTester, and the bar loaded offscreen with fixture contexts
// (start page, indicator, automatic advance, a failed picture dropped, cards recoloured).

#include <QAbstractItemModelTester>
#include <QFontDatabase>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "PromoFixtures.h"
#include "UiTestSupport.h"
#include "app/branding/design/ServiceMirvelBuildConfig.h"
#include "app/models/EventAppContextChanged.h"
#include "app/models/Promotion.h"
#include "app/models/Recommendation.h"
#include "app/services/assets/ServiceDishImages.h"
#include "app/services/intake/ServiceAppContext.h"
#include "support/events/ToolsEventBus.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/promo/PromoItemsModel.h"
#include "ui/promo/PromoNameLayout.h"
#include "ui/promo/PromoPages.h"
#include "ui/promo/RecommendationCard.h"
#include "ui/promo/WidgetPromoBarModel.h"
#include "ui/promo/WidgetPromoName.h"
#include "ui/promo/WidgetRecommendationModel.h"
#include "ui/shell/PictureImageProvider.h"
#include "ui/theme/DesignTokens.h"

using namespace vitrel;
using app::models::Promotion;
using app::models::Recommendation;
using app::models::TextItemType;
using promotest::Json;
using support::registry::ServiceRegistry;
namespace promo = ui::promo;

// Lets Json be the type of a test data column, as cardTexts_data() needs; the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(promotest::Json)

namespace {

// Dishes are numbered from 1 and cost 100 times their number. They have no picture, so nothing is
// fetched for them.
std::vector<Recommendation> dishes(int count) {
    std::vector<Recommendation> out;
    for (int i = 1; i <= count; ++i)
        out.push_back(Recommendation::fromJson(
            Json{{"name", "Блюдо " + std::to_string(i)}, {"price", 100 * i}}));
    return out;
}

// Promotions numbered from 1, with a name and nothing else.
std::vector<Promotion> promotions(int count) {
    std::vector<Promotion> out;
    for (int i = 1; i <= count; ++i)
        out.push_back(Promotion::fromJson(Json{{"name", "Акция " + std::to_string(i)}}));
    return out;
}

// Writes the pages as one line that a table can hold: a group becomes its dish numbers in
// brackets, a promotion its name. Five dishes and one promotion read "[1,2,3,4] [5] Акция 1"; no
// pages give an empty string.
QString describe(const std::vector<promo::PromoBarItem>& items) {
    QStringList out;
    for (const auto& item : items) {
        // A page holds either a promotion or a group of dishes; the promotion being set tells
        // which.
        if (item.promotion) {
            out << QString::fromStdString(item.promotion->name());
        } else {
            QStringList names;
            for (const auto& d : item.group)
                names << QString::fromStdString(d.name()).remove("Блюдо ");
            out << "[" + names.join(",") + "]";
        }
    }
    return out.join(" ");
}

// Uses the system font, whose glyph widths differ between machines. The tests therefore compare
// against sizes measured on the spot, not against fixed widths. The line height is a factor of the
// font size: 20 at 1.5 gives lines of 30.
promo::PromoNameStyle plainStyle(qreal size, std::optional<qreal> lineHeight = 1.2) {
    promo::PromoNameStyle style;
    style.font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    style.size = size;
    style.lineHeight = lineHeight;
    return style;
}

// Colour plays no part in the tests that use these spans, so all of them are white.
std::vector<promo::PromoNameSpan> spans(
    std::initializer_list<std::pair<const char*, TextItemType>> parts) {
    std::vector<promo::PromoNameSpan> out;
    for (const auto& [text, kind] : parts)
        out.push_back({QString::fromUtf8(text), kind, Qt::white});
    return out;
}

}  // namespace

// The rule tests need no window; the bar tests load the QML offscreen. The server and its pictures
// serve the whole run, while the UI environment, the context service and the picture service are
// replaced around each test function.
class PromoBarTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
    std::unique_ptr<uitest::UiEnvironment> ui;
    std::shared_ptr<app::services::ServiceAppContext> contexts;
    std::shared_ptr<app::services::ServiceDishImages> pictures;
    // Collects the QML warnings of views opened through bar(); cleanup() fails the test if there
    // are any. Tests that expect a broken picture open their view without this list.
    QList<QQmlError> qmlWarnings;

    std::string url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2")
            .arg(m_port)
            .arg(QLatin1String(path))
            .toStdString();
    }

    // The context is set before the view is made, so the bar finds its items on loading. The view
    // must be released by the test itself, before cleanup() takes the services away.
    std::unique_ptr<QQuickView> bar(const Json& context, QSize size = {540, 600}) {
        contexts->setContextJson(context);
        return ui->view(QStringLiteral("promo/WidgetPromoBar.qml"), size, &qmlWarnings);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<QHttpServer>();
        const QByteArray red = promotest::platePicture(QColor("#b03a2e"));
        const QByteArray blue = promotest::platePicture(QColor("#2e86c1"));
        const QByteArray banner = promotest::bannerPicture(QColor("#6c3483"), QColor("#f5cba7"));
        // The handlers capture the bytes by value, as they outlive this function. /gone.png
        // deliberately has no route: tests use it for a picture that answers 404.
        m_server->route("/red.png", [red] { return QHttpServerResponse("image/png", red); });
        m_server->route("/blue.png", [blue] { return QHttpServerResponse("image/png", blue); });
        m_server->route("/banner.png",
                        [banner] { return QHttpServerResponse("image/png", banner); });
        // Port 0 asks the system for a free port; 0 as the result means failure.
        m_port = m_server->listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_port != 0);
    }

    void init() {
        ui = std::make_unique<uitest::UiEnvironment>();
        contexts = std::make_shared<app::services::ServiceAppContext>(
            vitrel::support::registry::locate<vitrel::support::events::ToolsEventBus>());
        // Registered before any view is created, along with the picture service below.
        ServiceRegistry::instance().registerSingleton(contexts);
        // The cache folder is removed in cleanup(), so each test downloads its pictures again.
        pictures = std::make_shared<app::services::ServiceDishImages>(
            (m_dir.path() + "/cache").toStdString(),
            app::services::ServiceDishImages::Collaborators{
                .bus = vitrel::support::registry::locate<vitrel::support::events::ToolsEventBus>(),
                .mode = [] { return std::optional<std::string>("color_right"); },
                .storedConcurrentFetches = {}});
        ServiceRegistry::instance().registerSingleton(pictures);
        qmlWarnings.clear();
    }
    void cleanup() {
        // Printed first, because the check below would tell that there were warnings but not
        // which.
        for (const auto& w : qmlWarnings) qWarning() << w.toString();
        QVERIFY(qmlWarnings.isEmpty());
        // Fetches end before their service goes; the services in turn go before the UI environment
        // they were created under.
        QTRY_COMPARE(ui::shell::PictureFetches::instance().running(), std::size_t(0));
        pictures.reset();
        contexts.reset();
        ui.reset();
        QDir(m_dir.path() + "/cache").removeRecursively();
    }

    // --- rules -------------------------------------------------------------------------

    void pagesOfTheBar_data() {
        // Dishes come first in groups of up to four, then each promotion has a page of its own.
        // Five dishes and two promotions give two groups and two promotions, four pages in all.
        QTest::addColumn<int>("recommendations");
        QTest::addColumn<int>("promotions");
        QTest::addColumn<QString>("pages");
        QTest::newRow("five dishes, two promotions") << 5 << 2 << "[1,2,3,4] [5] Акция 1 Акция 2";
        QTest::newRow("one promotion") << 0 << 1 << "Акция 1";
        QTest::newRow("two dishes") << 2 << 0 << "[1,2]";
        // Eight fill two groups exactly, with no empty third one.
        QTest::newRow("eight dishes") << 8 << 0 << "[1,2,3,4] [5,6,7,8]";
        QTest::newRow("nothing") << 0 << 0 << "";
    }
    void pagesOfTheBar() {
        QFETCH(int, recommendations);
        QFETCH(int, promotions);
        QFETCH(QString, pages);
        // The leading :: is needed because the fetched column `promotions` hides the helper
        // function of that name.
        QCOMPARE(describe(promo::initAllItems(dishes(recommendations), ::promotions(promotions))),
                 pages);
    }

    void endlessPager_data() {
        // The pager counts pages far beyond the number of items n and shows page modulo n. It
        // starts at 10 * n, and advance() first jumps back there when the page has drifted too
        // far, so that the count does not grow for ever. In `jump` and `to`, -1 stands for "no
        // value".
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("item");   // itemAt(trunc(position))
        QTest::addColumn<int>("index");  // indexForPosition
        QTest::addColumn<int>("jump");   // advance: −1 none
        QTest::addColumn<int>("to");     // advance: −1 no advance
        QTest::newRow("start of four") << 4 << 40.0 << 0 << 0 << -1 << 41;
        // Exactly half way still belongs to the page being left, and 40.51 to the next one. The
        // item and the next page come from the truncated position, so they are 0 and 41 in both
        // rows.
        QTest::newRow("half way rounds down") << 4 << 40.5 << 0 << 0 << -1 << 41;
        QTest::newRow("past half way") << 4 << 40.51 << 0 << 1 << -1 << 41;
        // 39 modulo 4 is 3, the last item. One page before the middle is still near enough, so it
        // moves on to 40 without a jump.
        QTest::newRow("swiped back from the start") << 4 << 39.0 << 3 << 3 << -1 << 40;
        // 12 modulo 4 is 0, so the jump goes to 40 + 0 and the animation from there to 41.
        QTest::newRow("far back: same item in the middle") << 4 << 12.0 << 0 << 0 << 40 << 41;
        // 44 shows item 0 just as 40 does: jump to 40, then animate to 41. 43 in the next row is
        // still in range and moves to 44 directly.
        QTest::newRow("one past the middle range") << 4 << 44.0 << 0 << 0 << 40 << 41;
        QTest::newRow("last page of the range") << 4 << 43.0 << 3 << 3 << -1 << 44;
        QTest::newRow("page 0") << 3 << 0.0 << 0 << 0 << 30 << 31;
        // The remainder has to come out non-negative: -4 with three items is item 2, so the jump
        // goes to 30 + 2.
        QTest::newRow("negative page") << 3 << -4.0 << 2 << 2 << 32 << 33;
        // With one item there is nothing to move to, so advance() returns no step at all.
        QTest::newRow("single item: no advance") << 1 << 0.0 << 0 << 0 << -1 << -1;
        // No items: itemAt() answers -1 and the index falls back to 0, without dividing by zero.
        QTest::newRow("no items") << 0 << 0.0 << -1 << 0 << -1 << -1;
    }
    void endlessPager() {
        QFETCH(int, n);
        QFETCH(double, position);
        QFETCH(int, item);
        QFETCH(int, index);
        QFETCH(int, jump);
        QFETCH(int, to);
        using promo::PromoPager;
        QCOMPARE(PromoPager::itemAt((long long)std::trunc(position), n), item);
        QCOMPARE(PromoPager::indexForPosition(position, n), index);
        // Empty when there is nothing to advance to; a step in turn has a jump target when the
        // page lies outside the middle range.
        const auto step = PromoPager::advance(position, n);
        QCOMPARE(step ? step->animateTo : -1, to);
        QCOMPARE(step && step->jumpTo ? *step->jumpTo : -1, jump);
        // The jump is made without animation being expected of it, so it must land on the very
        // item already on display.
        if (step && step->jumpTo)
            QCOMPARE(PromoPager::itemAt(*step->jumpTo, n),
                     PromoPager::itemAt((long long)position, n));
        // Four items start at page 40, which leaves room to swipe back; one item or none starts at
        // 0.
        QCOMPARE(PromoPager::startPage(n), n > 1 ? 10 * n : 0);
    }

    // The fitted size is the largest whole size that fits (checked against every size), the
    // base size when it fits, and half the base size, cut at the line limit, when nothing fits.
    void promotionNameIsFitted_data() {
        // Whether a name fits depends on the machine's font, so `expect` names the rule that
        // should decide, not a size.
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("base");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QString>("expect");  // "base", "between", "half"
        QTest::newRow("short name fits") << "СКИДКА" << 30.0 << 3 << QSizeF(400, 200) << "base";
        QTest::newRow("long name shrinks")
            << "ДВОЙНЫЕ БАЛЛЫ ЗА КАЖДЫЙ ЗАКАЗ С ПЯТНАДЦАТИ ДО СЕМНАДЦАТИ ЧАСОВ ПО БУДНЯМ" << 40.0
            << 3 << QSizeF(420, 200) << "between";
        QTest::newRow("two-line limit")
            << "ДЕСЕРТ В ПОДАРОК ПРИ ЗАКАЗЕ ОТ 2 000 ₽" << 36.0 << 2
            << QSizeF(260, 400) << "between";
        // For 27.5 the whole sizes tried below run from 13 to 28; the result must be one of them,
        // not a fraction.
        QTest::newRow("fractional base")
            << "СУП ДНЯ И ХЛЕБ СВОЕЙ ВЫПЕЧКИ" << 27.5 << 3 << QSizeF(150, 90) << "between";
        // Half of 40 is 20, and one line of it is already 24 high in a box of 20, so no size from
        // half the base upwards can fit.
        QTest::newRow("nothing fits: half, cut")
            << "ОЧЕНЬ ДЛИННОЕ НАЗВАНИЕ АКЦИИ ДЛЯ КРОШЕЧНОЙ КАРТОЧКИ" << 40.0 << 2 << QSizeF(60, 20)
            << "half";
    }
    void promotionNameIsFitted() {
        QFETCH(QString, name);
        QFETCH(double, base);
        QFETCH(int, limit);
        QFETCH(QSizeF, box);
        QFETCH(QString, expect);
        const auto style = plainStyle(base);
        // One unmarked span, so no highlight takes part in the fitting.
        const std::vector<promo::PromoNameSpan> name1{{name, TextItemType::text, Qt::white}};
        const qreal size = promo::calculatePromoNameSize(name1, style, limit, box);
        // The reference answer: each whole size is tried and the last that fits is kept. This
        // doesn't assume that a smaller size fits whenever a larger one does. -1 means that none
        // did.
        int largest = -1;
        for (int s = int(std::floor(base / 2)); s <= int(std::ceil(base)); ++s)
            if (promo::checkPromoNameFits(name1, style, s, limit, box)) largest = s;
        if (expect == "base") {
            // The base is returned as it stands, not rounded.
            QCOMPARE(size, base);
        } else if (expect == "between") {
            // Makes sure that the row really tests shrinking with the font of this machine.
            QVERIFY(!promo::checkPromoNameFits(name1, style, base, limit, box));
            QCOMPARE(size, qreal(largest));
            QVERIFY(size >= std::floor(base / 2));
        } else {
            QCOMPARE(largest, -1);
            // 40 gives 20, although even that does not fit.
            QCOMPARE(size, std::floor(base / 2));
            const promo::PromoNameLayout layout(name1, style, size, box.width(), limit);
            // lineCount() tells how many lines the text would need, while height() stops at the
            // limit: two lines of 20 * 1.2 make 48.
            QVERIFY(layout.lineCount() > limit);
            QCOMPARE(layout.height(), limit * std::round(size) * 1.2);
        }
        // The text scale multiplies the chosen size.
        QCOMPARE(promo::calculatePromoNameSize(name1, style, limit, box, 1.5), size * 1.5);
    }

    // The box stands behind the marked run itself, also when the same words occur earlier in
    // plain text; one box per line, widened by 6 either side; fonts with tall line boxes move
    // it. `before` is the plain text in front of the marked run on its line.
    void highlightBoxes_data() {
        // `name` carries the markers, whereas `before` and `marked` are what is drawn: markers
        // removed and letters upper-cased.
        QTest::addColumn<QString>("name");  // as the POS sends it
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("marked");
        QTest::newRow("the same words earlier in plain text")
            << "Скидка 20% на второй ролл — @GENERAL@20%@GENERAL@"
            << "СКИДКА 20% НА ВТОРОЙ РОЛЛ — "
            << "20%";
        // Once upper-cased, both words are identical, so a box placed by searching for the text
        // would land on the first one.
        QTest::newRow("the same word earlier, other case")
            << "Скидка на супы, @GENERAL@скидка@GENERAL@ по будням"
            << "СКИДКА НА СУПЫ, "
            << "СКИДКА";
        QTest::newRow("marked at the start") << "@GENERAL@Суп@GENERAL@ и суп"
                                             << ""
                                             << "СУП";
        // With nothing in front, the run starts at 0 and the box at -6, outside the text's own
        // left edge.
        QTest::newRow("only the marked run") << "@GENERAL@−20%@GENERAL@"
                                             << ""
                                             << "−20%";
    }
    void highlightBoxes() {
        QFETCH(QString, name);
        QFETCH(QString, before);
        QFETCH(QString, marked);
        // Size 20 at 1.5 gives the line height of 30 that the checks below rely on.
        const auto style = plainStyle(20, 1.5);
        const auto design = support::registry::locate<app::branding::ServiceMirvelDesign>();
        const auto spans = promo::WidgetPromoName::spansOf(*design, name, 3, Qt::white);
        const promo::PromoNameLayout layout(spans, style, 20, 600, 3);
        // The expected positions hold for a single line; if the system font were too wide for 600,
        // this check would say so first.
        QCOMPARE(layout.lineCount(), 1);
        const auto boxes = layout.highlights(false);
        QCOMPARE(boxes.size(), std::size_t(1));
        QVERIFY(boxes[0].kind == TextItemType::general);
        QFont font = style.font;
        // The same pixel size as the layout's, otherwise the measured advances would not be
        // comparable.
        font.setPixelSize(20);
        const QFontMetricsF metrics(font);
        // The advance of the text before the run is where the run begins.
        const qreal left = before.isEmpty() ? 0 : metrics.horizontalAdvance(before);
        // Measuring the pieces apart can differ slightly from laying out the whole line, for
        // example through kerning, hence the tolerance of 2.
        QVERIFY2(qAbs(boxes[0].rect.left() - (left - 6)) < 2,
                 qPrintable(QString("box at %1, run at %2").arg(boxes[0].rect.left()).arg(left)));
        QVERIFY(qAbs(boxes[0].rect.width() - (metrics.horizontalAdvance(marked) + 12)) < 2);
        QCOMPARE(boxes[0].rect.top(), 0.0);
        // Without the tall-font correction the box fills the line from 0 to 30.
        QCOMPARE(boxes[0].rect.height(), 30.0);

        // For tall line boxes the same run gets a box from 11 to 23: moved down by 11 and 18 lower
        // in height, with its left edge unchanged.
        const auto tall = layout.highlights(true);
        QCOMPARE(tall[0].rect.top(), 11.0);
        QCOMPARE(tall[0].rect.height(), 30.0 - 18);
        QCOMPARE(tall[0].rect.left(), boxes[0].rect.left());
    }

    // A marked run over a line break gets a box on each line; a run not shown gets none.
    void highlightBoxesOverLines() {
        // The family name alone decides whether the correction applies.
        QVERIFY(promo::hasTallLineBoxes("Pragmatica"));
        QVERIFY(promo::hasTallLineBoxes("Helsa Display"));
        QVERIFY(!promo::hasTallLineBoxes("Roboto"));
        const auto style = plainStyle(20, 1.5);
        // The line breaks put the green run on the fourth line at the earliest, past the limit of
        // three, so it must get no box. The width of 150 is meant to break the secondary run over
        // two lines.
        const auto wrapped = spans({{"ДВОЙНЫЕ ", TextItemType::text},
                                    {"БАЛЛЫ ЗА ЗАКАЗ", TextItemType::secondary},
                                    {"\nЕЩЁ\nИ ЕЩЁ\nНЕ ВИДНО", TextItemType::text},
                                    {"ВИДНО", TextItemType::green}});
        const promo::PromoNameLayout two(wrapped, style, 20, 150, 3);
        const auto lines = two.highlights(false);
        // Guards the access to lines[1] below and confirms that the run did wrap.
        QVERIFY(lines.size() >= 2);
        // One line further down is 20 * 1.5 = 30.
        QCOMPARE(lines[1].rect.top(), lines[0].rect.top() + 30);
        for (const auto& box : lines) {
            // A box for the green run, which is not shown, would turn up here with another kind.
            QVERIFY(box.kind == TextItemType::secondary);
            QVERIFY(box.rect.top() < 3 * 30);
        }
    }

    void highlightColours_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("basic");
        QTest::addColumn<QString>("classic");
        QTest::addColumn<QString>("modern");
        // Names the row after the type. The temporary string lives until the end of the statement,
        // and newRow() keeps its own copy of the name.
        const auto row = [](TextItemType k, const char* b, const char* c, const char* m) {
            QTest::newRow(std::string(app::models::toString(k)).c_str()) << int(k) << b << c << m;
        };
        // An empty column means that the preset has no highlight for this type. dark_2, for
        // instance, is highlighted in classic and nowhere else.
        row(TextItemType::plain_1, "plain_1", "plain_1", "plain_1");
        row(TextItemType::plain_2, "plain_2", "", "");
        row(TextItemType::basic_2, "basic_2", "basic_2", "basic_2");
        row(TextItemType::dark_2, "", "dark_2", "");
        row(TextItemType::superdark, "superdark", "superdark", "");
        row(TextItemType::light, "light", "", "");
        row(TextItemType::generalV2, "general_v2", "", "");
        row(TextItemType::secondaryV2, "secondary_v2", "", "");
        row(TextItemType::tertiary, "", "tertiary", "tertiary");
        row(TextItemType::green, "green", "", "green");
        row(TextItemType::hint, "", "hint", "");
        row(TextItemType::success, "success", "success", "success");
        // These two have no highlight in any preset: text of these types is drawn without a box.
        row(TextItemType::promocode, "", "", "");
        row(TextItemType::text, "", "", "");
    }
    void highlightColours() {
        QFETCH(int, kind);
        QFETCH(QString, basic);
        QFETCH(QString, classic);
        QFETCH(QString, modern);
        // Turns "no role" into an empty string to match the empty columns. The length is passed
        // along, so the role's characters need no terminating zero.
        const auto name = [&](const char* preset) {
            const auto role = promo::highlightRole(TextItemType(kind), preset);
            return role ? QString::fromUtf8(role->data(), int(role->size())) : QString();
        };
        QCOMPARE(name("basic"), basic);
        QCOMPARE(name("classic"), classic);
        QCOMPARE(name("modern"), modern);
    }

    void cardTexts_data() {
        // Whole numbers are written without decimals and others with two; thousands are set apart.
        QTest::addColumn<Json>("dish");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("price");
        QTest::newRow("weight with unit")
            << Json{{"name", "Сырники"}, {"price", 290}, {"weight", 350}, {"weightType", "г"}}
            << false << "Сырники"
            << "350 г"
            << "290";
        // 0.5 becomes 0.50 and 99.9 becomes 99.90. Without a unit there is no trailing blank.
        QTest::newRow("fraction without unit")
            << Json{{"name", "Квас"}, {"price", "99.9"}, {"weight", 0.5}} << false << "Квас"
            << "0.50"
            << "99.90";
        // With neither weight nor unit the size is empty, while a price of 0 is still written.
        QTest::newRow("nothing: the price takes the row")
            << Json{{"name", "Чай"}, {"price", 0}} << false << "Чай"
            << ""
            << "0";
        // The unit is kept with its leading blank even when there is no weight before it.
        QTest::newRow("unit without weight")
            << Json{{"name", "Морс"}, {"price", 1290}, {"weightType", "мл"}} << false << "Морс"
            << " мл"
            << "1 290";
        // A price sent as text keeps its exact decimals.
        QTest::newRow("exact decimal price")
            << Json{{"name", "Торт"}, {"price", "299.90"}} << false << "Торт"
            << ""
            << "299.90";
        // Inside the name, the blanks of "1 200 ₽" become no-break spaces, so the amount cannot be
        // split over two lines.
        QTest::newRow("upper-cased, price in the name kept together")
            << Json{{"name", "Сет за 1 200 ₽"}, {"price", 1200}} << true
            << QString::fromUtf8("СЕТ ЗА 1\u00A0200\u00A0₽") << ""
            << "1 200";
    }
    void cardTexts() {
        QFETCH(Json, dish);
        QFETCH(bool, upper);
        QFETCH(QString, name);
        QFETCH(QString, size);
        QFETCH(QString, price);
        const auto t = promo::RecommendationTexts::of(Recommendation::fromJson(dish), upper);
        QCOMPARE(t.name, name);
        QCOMPARE(t.size, size);
        QCOMPARE(t.price, price);
        QCOMPARE(t.currency, QString("₽"));
    }

    // Measures follow the width; cards of a page fit their boxes; four names of different
    // lengths get the size of the one that needs the smallest.
    void cardMeasuresAndSharedNameSize() {
        // The first argument is the card's width and the second picks the single large card. At
        // width 176 the picture takes 135 of 225, and the name box loses 16 on either side.
        const auto quad = promo::RecommendationMetrics::of(176, false, 1.0);
        QCOMPARE(quad.height, 225.0);
        QCOMPARE(quad.imageHeight, 135.0);
        QCOMPARE(quad.nameBox.width(), 176.0 - 32);
        const auto single = promo::RecommendationMetrics::of(427, true, 1.0);
        QCOMPARE(single.height, 548.0);
        QCOMPARE(single.nameBox.width(), 427.0 - 80);

        // Two gaps of 10 in a page of 500x440: by width a small card could be (500 - 10) / 2 = 245
        // wide, by height (440 - 10) / 2 = 215 high, which at 176:225 is about 168 wide. The
        // smaller one wins, so here the height decides.
        const auto page = promo::RecommendationPageLayout::of(QSizeF(500, 440), 10, 10);
        QCOMPARE(page.quadWidth, std::min(245.0, 215.0 * 176 / 225));
        // The single card follows the same rule without a gap: 440 high allows about 343 of the
        // 500 available.
        QCOMPARE(page.singleWidth, std::min(500.0, 440.0 * 427 / 548));

        const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        const auto m = promo::RecommendationMetrics::of(200, false, 1.0);
        // The first name is short enough for the full size and the last one long enough to need a
        // smaller one; the checks below confirm both.
        const std::vector<QString> names{
            "ЧАЙ", "СЫРНИКИ СО СМЕТАНОЙ", "КВАС",
            "МЕДОВИК ДОМАШНИЙ С ГРЕЦКИМИ ОРЕХАМИ И ВАРЁНОЙ СГУЩЁНКОЙ ПО РЕЦЕПТУ БАБУШКИ"};
        std::vector<qreal> own;
        own.reserve(names.size());
        for (const auto& n : names)
            own.push_back(promo::fitDishNameSize(n, font, 7.0 / 6, m.nameBox, 12 * m.unit));
        // Sizes are whole numbers, so the full size is rounded down.
        QCOMPARE(own[0], std::floor(12 * m.unit));
        QVERIFY(own[3] < own[0]);
        // The expected value is the smallest of the sizes found one by one above, so the group
        // must not favour any position in the list.
        QCOMPARE(promo::groupDishNameSize(names, font, 7.0 / 6, m.nameBox, 12 * m.unit),
                 *std::min_element(own.begin(), own.end()));
        // Never below 10, never above 40.
        QCOMPARE(promo::fitDishNameSize(QString(200, 'W'), font, 7.0 / 6, QSizeF(20, 10), 30),
                 10.0);
        // 90 would fit easily into this box, so the result comes from the upper limit alone.
        QCOMPARE(promo::fitDishNameSize("A", font, 7.0 / 6, QSizeF(2000, 2000), 90), 40.0);
    }

    // `extra` is pasted between the braces of a JSON object, so it holds bare key and value pairs
    // or nothing. An entry of `roles` is either a colour role of the design or a literal colour
    // with the alpha first.
    void cardColours_data() {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("extra");      // general_config.config keys
        QTest::addColumn<QStringList>("roles");  // name, size, price, currency
        QTest::newRow("basic") << "basic"
                               << "light"
                               << "" << QStringList{"basic_3", "dark_1", "general", "dark_1"};
        QTest::newRow("classic") << "classic"
                                 << "dark"
                                 << "" << QStringList{"basic_2", "dark_1", "general", "dark_1"};
        QTest::newRow("modern light")
            << "modern"
            << "light"
            << "" << QStringList{"basic_1", "basic_2", "secondary", "basic_2"};
        // Compared with the light theme, name and price change their roles; size and currency keep
        // theirs.
        QTest::newRow("modern dark")
            << "modern"
            << "dark"
            << "" << QStringList{"basic_3", "basic_2", "basic_3", "basic_2"};
        // A configured colour replaces that of the price alone; the currency sign beside it keeps
        // its role.
        QTest::newRow("price colour set")
            << "basic"
            << "light"
            << R"("product_list_price_text_color": "#ff123456")"
            << QStringList{"basic_3", "dark_1", "#ff123456", "dark_1"};
        // In basic, a dish background overrules the configured price colour: price and currency
        // both switch to basic_3.
        QTest::newRow("dish background, basic")
            << "basic"
            << "light"
            << R"("background_dish": "color_right", "product_list_price_text_color": "#ff123456")"
            << QStringList{"basic_3", "dark_1", "basic_3", "basic_3"};
        // In classic a dish background changes none of the roles; they equal those of the plain
        // classic row.
        QTest::newRow("dish background, classic")
            << "classic"
            << "light"
            << R"("background_dish": "#ff00ff00")"
            << QStringList{"basic_2", "dark_1", "general", "dark_1"};
    }
    void cardColours() {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        QFETCH(QString, extra);
        QFETCH(QStringList, roles);
        using app::branding::ServiceMirvelBuildConfig;
        // A fresh configuration for each row, so that the keys of one row don't carry over into
        // the next. It is in place before the design is chosen and the colours are worked out.
        auto buildConfig = std::make_shared<ServiceMirvelBuildConfig>();
        ServiceRegistry::instance().registerSingleton<ServiceMirvelBuildConfig>(buildConfig);
        // An empty `extra` yields {"general_config": {"config": {}}}, which is still valid JSON.
        buildConfig->setBuildConfig(app::branding::BuildConfig::fromJson(
            Json::parse(("{\"general_config\": {\"config\": {" + extra + "}}}").toStdString())));
        ui->setDesign(preset, theme);
        const auto design = ui->design();
        // Literal colours are parsed directly. A role is passed for all three arguments of
        // colorSwitch(), so the result is that role whichever preset is active. An unknown role
        // would give a fully transparent colour.
        const auto colour = [&](const QString& role) {
            if (role.startsWith('#')) return QColor::fromString(role);
            const auto argb =
                design->colorSwitch(role.toStdString(), role.toStdString(), role.toStdString());
            return QColor::fromRgba(argb.value_or(0));
        };
        const auto c = promo::RecommendationColors::of(*design);
        QCOMPARE(c.name, colour(roles[0]));
        QCOMPARE(c.size, colour(roles[1]));
        QCOMPARE(c.price, colour(roles[2]));
        QCOMPARE(c.currency, colour(roles[3]));
    }

    void itemsModelChangesOnlyWhatDiffers() {
        promo::PromoItemsModel model;
        // Checks the model's consistency at each change and reports violations as failures of this
        // test. It is declared after the model, so it is destroyed first.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        // Five dishes make two groups, and with three promotions that is five rows, inserted in
        // one go.
        model.setRows(promo::PromoRow::of(promo::initAllItems(dishes(5), promotions(3)), true));
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(inserted.count(), 1);

        // The second promotion's picture failed: only its row goes.
        auto shorter = promotions(3);
        // Drops "Акция 2", which sits in row 3 behind the two groups.
        shorter.erase(shorter.begin() + 1);
        model.setRows(promo::PromoRow::of(promo::initAllItems(dishes(5), shorter), true));
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(removed.count(), 1);
        // The promotion below moves up by the removal itself, so no row reports changed data.
        QCOMPARE(changed.count(), 0);

        // A dish dropped from the first group: that group changes, the lone fifth dish moves up
        // into it and its own group goes.
        model.setRows(promo::PromoRow::of(promo::initAllItems(dishes(4), shorter), true));
        QCOMPARE(model.rowCount(), 3);
        // The spies keep counting from the start, so this is one further removal: the group with
        // the fifth dish. Rows left are dishes 1 to 4, "Акция 1" and "Акция 3".
        QCOMPARE(removed.count(), 2);
        // A reset would make a view build all its delegates again; every change here has to go
        // through single row operations.
        QCOMPARE(reset.count(), 0);
        QCOMPARE(model.data(model.index(2), promo::PromoItemsModel::NameRole).toString(),
                 QString("Акция 3"));
    }

    // --- the bar on screen -------------------------------------------------------------

    void barStartsInTheMiddle_data() {
        // `count` is the number of pages, not of items: five dishes fill two pages and two
        // promotions two more. The start page is then 10 * 4 = 40, while a lone page stays at 0
        // and cannot be swiped.
        QTest::addColumn<int>("recommendations");
        QTest::addColumn<int>("promotions");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("swipeable");
        QTest::newRow("five dishes, two promotions") << 5 << 2 << 4 << 40 << true;
        QTest::newRow("one promotion alone") << 0 << 1 << 1 << 0 << false;
        QTest::newRow("two dishes") << 2 << 0 << 1 << 0 << false;
    }
    void barStartsInTheMiddle() {
        QFETCH(int, recommendations);
        QFETCH(int, promotions);
        QFETCH(int, count);
        QFETCH(int, page);
        QFETCH(bool, swipeable);
        Json recs = Json::array();
        for (int i = 0; i < recommendations; ++i)
            recs.push_back(
                promotest::dish("Блюдо " + std::to_string(i), 100, 200, "г", url("/red.png")));
        Json promos = Json::array();
        // One marked run in each name gives the single highlight box checked at the end.
        for (int i = 0; i < promotions; ++i)
            promos.push_back(promotest::promotion(
                "Акция @GENERAL@" + std::to_string(i) + "@GENERAL@", url("/banner.png")));
        auto v = bar(promotest::barContext(recs, promos));
        QVERIFY(v);
        auto* root = v->rootObject();
        auto* pager = uitest::find(root, "keyPager");
        // Waited for rather than compared at once, so a start page set after loading is accepted
        // too.
        QTRY_COMPARE(root->property("currentPage").toInt(), page);
        // Page 40 of four is item 0: starting in the middle still shows the first page.
        QCOMPARE(root->property("currentIndex").toInt(), 0);
        QCOMPARE(pager->property("interactive").toBool(), swipeable);
        auto* indicator = uitest::find(root, "promoIndicator");
        QCOMPARE(indicator->isVisible(), count > 1);
        QCOMPARE(indicator->property("count").toInt(), count);
        if (recommendations == 2) {
            // One row of two cards, in the upper row's place.
            QList<QQuickItem*> cards;
            // A std::function, because the lambda has to call itself. Hidden cards are left out,
            // but the search still goes on below them.
            std::function<void(QQuickItem*)> collect = [&](QQuickItem* i) {
                if (i->isVisible() && i->objectName() == "recommendationCard") cards << i;
                for (auto* c : i->childItems()) collect(c);
            };
            collect(root);
            QCOMPARE(cards.size(), 2);
            const auto* model = root->property("model").value<promo::WidgetPromoBarModel*>();
            QCOMPARE(cards[0]->y(), cards[1]->y());
            QVERIFY(cards[0]->width() > 0);
            // Two cards keep the width they would have in a full group of four; they don't grow to
            // fill the page.
            QCOMPARE(cards[0]->width(), model->quadCardWidth());
            auto* group = cards[0]->parentItem();
            // The upper row's place is found from the bottom of the group: two card heights and
            // one gap up. The gap scales with the view: 10 * 600 / 768 is about 7.8. Rounding may
            // cost up to one pixel.
            QVERIFY(qAbs(cards[0]->y() - (group->height() - 2 * cards[0]->height() -
                                          10 * v->height() / 768.0)) < 1);
        }
        // A lone promotion has no indicator below it, so its name may go down to 20 from the
        // bottom.
        if (promotions == 1 && recommendations == 0) {
            auto* name = uitest::findVisible(root, "promoName");
            QVERIFY(name);
            QCOMPARE(name->property("boxBottom").toReal(), 20.0);  // no room for an indicator
            QVERIFY(name->property("fittedSize").toReal() > 0);
            QCOMPARE(name->property("highlightCount").toInt(), 1);
        }
    }

    // Every tick shows the next item; the indicator follows; after the last item the first
    // comes again, and the page number stays near the middle however long it runs.
    void barAdvancesByItself() {
        Json promos = Json::array({promotest::promotion("Первая", url("/banner.png")),
                                   promotest::promotion("Вторая", url("/banner.png")),
                                   promotest::promotion("Третья", url("/banner.png"))});
        auto v = bar(promotest::barContext(Json::array(), promos));
        QVERIFY(v);
        auto* root = v->rootObject();
        auto* model = root->property("model").value<promo::WidgetPromoBarModel*>();
        // Shortened so that the test doesn't wait for real intervals. The animation of 30 ms ends
        // well before the next tick at 120 ms.
        model->setAdvanceDuration(30);
        model->setAdvanceInterval(120);
        // Two full rounds are followed. Each wait begins at the previous index, so an item that
        // was skipped or stuck makes one of them run out.
        QTRY_COMPARE(root->property("currentIndex").toInt(), 1);
        QTRY_COMPARE(root->property("currentIndex").toInt(), 2);
        QTRY_COMPARE(root->property("currentIndex").toInt(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(root->property("currentIndex").toInt(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(root->property("currentIndex").toInt(), 2, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(root->property("currentIndex").toInt(), 0, 5000);
        const int page = root->property("currentPage").toInt();
        // Three items start at page 30. Six steps without a jump back would end at 36, outside
        // this range.
        QVERIFY2(page >= 27 && page <= 33, qPrintable(QString::number(page)));
        // The page number and the index have to agree on the item: 27, 30 and 33 all show the
        // first one.
        QCOMPARE(model->itemAt(page), 0);
    }

    // A promotion whose picture cannot be loaded is logged, recorded as failed and leaves the
    // bar after the context is announced again; the others stay.
    void failedPromotionPictureLeavesTheBar() {
        // Set up before the view, so that the messages logged while it loads can be matched below.
        uitest::LogLines lines;
        int announced = 0;
        auto subscription =
            ServiceRegistry::instance()
                .get<support::events::ToolsEventBus>()
                ->listen<app::models::EventAppContextChanged>(
                    [&](const app::models::EventAppContextChanged&) { ++announced; });
        // The server has no route for this path and answers 404.
        const std::string broken = url("/gone.png");
        Json promos = Json::array({promotest::promotion("Сломанная", broken),
                                   promotest::promotion("Целая", url("/banner.png"))});
        contexts->setContextJson(promotest::barContext(Json::array(), promos));
        // Forgets what setting the context announced; from here on, the count covers what follows
        // the failed picture.
        announced = 0;
        // Opened without qmlWarnings: a picture that fails is expected here and must not fail
        // cleanup().
        auto v = ui->view(QStringLiteral("promo/WidgetPromoBar.qml"), QSize(540, 600));
        QVERIFY(v);
        auto* root = v->rootObject();
        auto* model = root->property("model").value<promo::WidgetPromoBarModel*>();
        QTRY_VERIFY(contexts->isImageFailed(broken));
        // Exactly one announcement: the shortened bar shows the remaining picture and must not set
        // off another round.
        QTRY_COMPARE(announced, 1);
        QCOMPARE(model->count(), 1);
        QVERIFY(!lines.matching("Failed show " + broken).empty());
        QVERIFY(!lines.matching("errorWidget " + broken).empty());
        // One page is left, and a single page has no indicator.
        QVERIFY(!uitest::find(root, "promoIndicator")->isVisible());
        QCOMPARE(model->item(0).value("name").toString(), QString("Целая"));
    }

    // The bar's one card given the next dish: the placeholder of the dish whose picture failed
    // goes as soon as the next dish's picture is in. A long unit is cut short; the price
    // keeps all its digits, clear of the unit.
    void singleCardFollowsItsDish() {
        contexts->setContextJson(promotest::barContext(
            Json::array({promotest::dish("Сырники", 290, 180, "г", url("/gone.png"))}),
            Json::array()));
        // As the first picture is meant to fail, its warnings are not collected for cleanup().
        auto v = ui->view(QStringLiteral("promo/WidgetPromoBar.qml"), QSize(540, 600));
        QVERIFY(v);
        auto* root = v->rootObject();
        // A QPointer turns null if the card is destroyed. With a plain pointer, a new card at the
        // same address could pass for the old one in the comparison below.
        QPointer<QQuickItem> card = uitest::findVisible(root, "recommendationCard");
        QVERIFY(card);
        // Waits for the failed load to show the placeholder, so that the next dish really starts
        // from that state.
        QTRY_VERIFY(uitest::findVisible(card, "dishPlaceholder"));
        QVERIFY(!uitest::findVisible(card, "dishPicture"));

        // Replaces the context while the view is open: still one dish, so the bar keeps a single
        // card.
        contexts->setContextJson(promotest::barContext(
            Json::array(
                {promotest::dish("Медовик", 12345, 350,
                                 "порции по сто пятьдесят граммов на тарелке", url("/red.png"))}),
            Json::array()));
        QTRY_VERIFY(uitest::findVisible(root, "dishPicture"));
        auto* now = uitest::findVisible(root, "recommendationCard");
        // Checked without waiting: once the picture is visible, the placeholder must already be
        // gone.
        QVERIFY(!uitest::findVisible(now, "dishPlaceholder"));
        QVERIFY2(card == now, "the single card is reused for the next dish");

        auto* price = uitest::findVisible(now, "dishPrice");
        auto* size = uitest::findVisible(now, "dishSize");
        QVERIFY(price && size);
        QCOMPARE(price->property("text").toString(), QString("12 345"));
        // Confirms that the unit was too long for the card; otherwise the distance check below
        // would prove little.
        QVERIFY(size->property("truncated").toBool());
        // Both texts are mapped to the scene, because their own coordinates are relative to
        // parents that may differ.
        const QRectF priceBox =
            price->mapRectToScene(QRectF(0, 0, price->width(), price->height()));
        const QRectF sizeBox = size->mapRectToScene(QRectF(0, 0, size->width(), size->height()));
        const QRectF cardBox = now->mapRectToScene(QRectF(0, 0, now->width(), now->height()));
        // A width equal to the implicit width means that the price was given all the room it needs
        // and nothing was cut.
        QVERIFY(qAbs(price->width() - price->property("implicitWidth").toReal()) < 0.5);
        // Asks for a gap of 5 between unit and price, less 0.1 for rounding.
        QVERIFY2(sizeBox.right() + 4.9 <= priceBox.left(),
                 qPrintable(QString("size ends at %1, price starts at %2")
                                .arg(sizeBox.right())
                                .arg(priceBox.left())));
        QVERIFY(priceBox.left() >= cardBox.left() && priceBox.right() <= cardBox.right());
    }

    // Cards take their dish's colour once its picture is in, one recolour per card; every name
    // of the bar is drawn in the bar's one size.
    void cardsTakeTheirDishColour() {
        // Four dishes make one page. The first and third share a picture and so must end in the
        // same colour; the last has no picture address.
        Json recs = Json::array(
            {promotest::dish("Сырники со сметаной", 290, 180, "г", url("/red.png")),
             promotest::dish("Чай", 190, 400, "мл", url("/blue.png")),
             promotest::dish("Медовик домашний с грецкими орехами", 320, 150, "г", url("/red.png")),
             promotest::dish("Квас", 150, 500, "мл", "")});
        auto v = bar(promotest::barContext(recs, Json::array()));
        QVERIFY(v);
        auto* root = v->rootObject();
        auto* model = root->property("model").value<promo::WidgetPromoBarModel*>();
        QList<QQuickItem*> cards;
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* i) {
            if (i->isVisible() && i->objectName() == "recommendationCard") cards << i;
            for (auto* c : i->childItems()) collect(c);
        };
        // The cards are collected in the order of the dishes, which the checks by index below
        // depend on.
        collect(root);
        QCOMPARE(cards.size(), 4);
        // The colour of a card without a dish colour, read from the active design so that it isn't
        // tied to one palette.
        const QColor plain = QColor::fromRgba(
            ui->design()->colorSwitch("plain_1", "plain_1", "plain_1").value_or(0));
        // The colour arrives with the download, hence the waiting. The values are the picture
        // backgrounds given in initTestCase().
        QTRY_COMPARE(cards[0]->property("color").value<QColor>(), QColor("#b03a2e"));
        QTRY_COMPARE(cards[1]->property("color").value<QColor>(), QColor("#2e86c1"));
        QTRY_COMPARE(cards[2]->property("color").value<QColor>(), QColor("#b03a2e"));
        // Compared at once: the other three cards have their colours by now, so a wrong colour for
        // this one would have had time to show.
        QCOMPARE(cards[3]->property("color").value<QColor>(), plain);  // no picture: no colour
        for (auto* card : cards) {
            auto* cardModel = card->property("model").value<promo::WidgetRecommendationModel*>();
            // One change from the plain colour to the dish's. The card without a picture is left
            // out of this check.
            if (card != cards[3]) QCOMPARE(cardModel->recolours(), 1);
            // Whatever the dish's colour, every text of the card stays readable on it.
            const QColor ground = cardModel->backgroundColor();
            // The text colours are measured against the ground the card has now, after its
            // recolouring.
            for (const QColor& text : {cardModel->nameColor(), cardModel->sizeColor(),
                                       cardModel->priceColor(), cardModel->currencyColor()})
                QVERIFY2(ui::theme::ColorRoles::contrastRatio(text, ground) >=
                             ui::theme::ColorRoles::kMinContrast,
                         qPrintable(text.name() + " on " + ground.name()));
        }
        QVERIFY(uitest::findVisible(cards[3], "dishPicture") == nullptr);
        // 10 is the lower limit that fitDishNameSize() keeps to.
        QVERIFY(model->nameFontSize() >= 10);
        for (auto* card : cards) {
            auto* name = uitest::find(card, "dishName");
            // Pixel sizes of a font are whole numbers, so the model's size is rounded before
            // comparing. All four cards must have the same one, however long their names are.
            QCOMPARE(name->property("font").value<QFont>().pixelSize(),
                     qRound(model->nameFontSize()));
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it, as the next line does.
QTEST_MAIN(PromoBarTest)
#include "promobartest.moc"
