// The home screen in every order state, preset, theme and canvas, saved as screenshots under
// <build>/screenshots/ui/home-<state>-<look>.png for people to look at. Checked here: the
// screen loads without a QML warning, the price column is aligned, nothing of the order panel
// lies outside the window, and the settings icon path works from a double tap.

#include <QQmlEngine>
#include <QQuickView>
#include <QTest>

#include "OrderFixtures.h"
#include "UiTestSupport.h"
#include "app/services/intake/ServiceAppContext.h"
#include "app/services/link/ServiceTerminals.h"
#include "app/services/scale/ServiceDisplayScale.h"
#include "testsupport/LinkTestSupport.h"
#include "ui/home/ScreenHomeModel.h"
#include "ui/shell/ToolsNavigator.h"
#include "ui/shell/UiPaths.h"
#include "ui/theme/DesignTokens.h"

using namespace vitrel;

class HomeScreenshotsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<linktest::LinkEnvironment> link;
    std::unique_ptr<uitest::UiEnvironment> ui;
    std::shared_ptr<app::services::ServiceAppContext> contexts;

    static void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
        if (!item->isVisible()) return;
        if (item->objectName() == name) out << item;
        for (auto* child : item->childItems()) collect(child, name, out);
    }

    // Every visible, non-empty text under the item, with the colour of the nearest opaque
    // rectangle it lies on (a rectangle enclosing it further up the tree).
    static void unreadableTexts(QQuickItem* item, QColor background, QStringList& out) {
        if (!item->isVisible() || item->opacity() == 0) return;
        if (item->inherits("QQuickRectangle")) {
            const QColor c = item->property("color").value<QColor>();
            if (c.alpha() == 255) background = c;
        }
        if (item->inherits("QQuickText") &&
            !item->property("text").toString().trimmed().isEmpty()) {
            const QColor c = item->property("color").value<QColor>();
            const qreal ratio = ui::theme::ColorRoles::contrastRatio(c, background);
            if (ratio < ui::theme::ColorRoles::kMinContrast)
                out << QStringLiteral("%1 (%2 on %3: %4)")
                           .arg(item->property("text").toString(), c.name(), background.name())
                           .arg(ratio, 0, 'f', 1);
        }
        for (auto* child : item->childItems()) unreadableTexts(child, background, out);
    }

private Q_SLOTS:
    void init() {
        link = std::make_unique<linktest::LinkEnvironment>("http://127.0.0.1:9");
        ui = std::make_unique<uitest::UiEnvironment>();
        contexts = std::make_shared<app::services::ServiceAppContext>();
        support::registry::ServiceRegistry::instance().registerSingleton(contexts);
    }
    void cleanup() {
        contexts.reset();
        ui.reset();
        link.reset();
    }

    void states_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QSize>("size");
        for (const char* state : {"empty", "growing", "loyalty", "payment", "paid"})
            for (const char* preset : {"basic", "classic", "modern"})
                for (const char* theme : {"light", "dark"})
                    for (const QSize size : {QSize(1024, 768), QSize(768, 768)})
                        QTest::addRow("%s-%s-%s-%dx%d", state, preset, theme, size.width(),
                                      size.height())
                            << state << preset << theme << size;
    }
    void states() {
        QFETCH(QString, state);
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        QFETCH(QSize, size);
        ui->setDesign(preset, theme);
        contexts->setContextJson(ordertest::stateContext(state));

        QList<QQmlError> warnings;
        auto v = ui->view(QStringLiteral("home/ScreenHome.qml"), size);
        QVERIFY(v);
        connect(v->engine(), &QQmlEngine::warnings, this,
                [&warnings](const QList<QQmlError>& w) { warnings << w; });
        auto* root = v->rootObject();
        auto* order = uitest::find(root, "orderPanel");
        QVERIFY(order);
        auto* model = order->property("model").value<QObject*>();
        auto* controller = model->property("priceWidth").value<QObject*>();
        if (state != "empty") QTRY_VERIFY(controller->property("complete").toBool());
        auto* list = uitest::find(root, "orderList");
        QTRY_VERIFY(uitest::showsItsEnd(list));
        QTest::qWait(50);

        // Prices end at one right edge and are equally wide.
        QList<QQuickItem*> cells;
        collect(root, "priceCell", cells);
        for (auto* cell : cells) {
            const QRectF r = cell->mapRectToScene(QRectF(0, 0, cell->width(), cell->height()));
            const QRectF first = cells.first()->mapRectToScene(
                QRectF(0, 0, cells.first()->width(), cells.first()->height()));
            QCOMPARE(r.right(), first.right());
            QCOMPARE(r.width(), first.width());
            QVERIFY(r.right() <= size.width());
            // The amount and currency fit: the column is at least as wide as every text in it.
            QVERIFY(cell->width() >= uitest::find(cell, "priceContent")->implicitWidth() - 0.01);
        }
        // The summary and the loyalty cards stay inside the panel.
        for (const char* name : {"orderSummary", "loyaltyBlock", "paymentCard"}) {
            auto* item = uitest::findVisible(root, name);
            if (!item) continue;
            const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            QVERIFY2(r.left() >= 0 && r.right() <= size.width() + 0.5 && r.top() >= 0 &&
                         r.bottom() <= size.height() + 0.5,
                     name);
        }
        // Every text of the order panel stands out from what it is drawn on.
        QStringList unreadable;
        unreadableTexts(root, Qt::white, unreadable);
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join("; ")));

        const bool paying = state == "payment" || state == "paid";
        QCOMPARE(uitest::findVisible(root, "paymentDialog") != nullptr, paying);

        uitest::screenshot(v.get(), QStringLiteral("home-%1-%2-%3-%4x%5")
                                        .arg(state, preset, theme)
                                        .arg(size.width())
                                        .arg(size.height()));
        for (const auto& w : warnings) qWarning() << w.toString();
        QVERIFY(warnings.isEmpty());
    }

    // An order that arrives while the idle screen is up still shows its last line once the
    // panels appear (the hidden list is laid out only then).
    void orderAfterTheIdleScreenShowsItsEnd() {
        contexts->setContextJson(ordertest::Json{
            {"orderOpened", false}, {"greetingPromoImages", {"http://127.0.0.1:9/idle.jpg"}}});
        auto v = ui->view(QStringLiteral("home/ScreenHome.qml"), QSize(768, 768));
        QVERIFY(v);
        auto* root = v->rootObject();
        QVERIFY(uitest::findVisible(root, "idleSlot"));
        QTest::qWait(100);
        contexts->setContextJson(ordertest::stateContext("loyalty"));
        auto* list = uitest::find(root, "orderList");
        QTRY_VERIFY(list->isVisible());
        QTRY_VERIFY(list->property("contentHeight").toReal() > list->height());
        QTRY_VERIFY(uitest::showsItsEnd(list));
    }

    // One "ScreenParams" line per rebuild and per new size, never before the window has one.
    void screenParamsFollowTheWindowSize() {
        QQuickView v;
        v.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        v.setResizeMode(QQuickView::SizeRootObjectToView);
        v.setSource(ui::shell::uiUrl(QStringLiteral("home/ScreenHome.qml")));
        QCOMPARE(v.status(), QQuickView::Ready);
        contexts->setContextJson(ordertest::stateContext("growing"));  // a rebuild, no size yet
        QTest::qWait(50);
        QCOMPARE(link->logs->messages("ScreenParams").size(), 0u);

        support::registry::locate<app::services::ServiceDisplayScale>()->init(
            app::services::ServiceDisplayScale::Window{1024, 768, 1.0});
        v.resize(1024, 768);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QTRY_COMPARE(link->logs->messages("ScreenParams").size(), 1u);
        QVERIFY(QString::fromStdString(link->logs->messages("ScreenParams").back())
                    .endsWith("ScreenParams isWideScreen[true] width[1024] height[768]"));
        contexts->setContextJson(ordertest::stateContext("loyalty"));
        QTRY_COMPARE(link->logs->messages("ScreenParams").size(), 2u);
        QTest::qWait(50);
        QCOMPARE(link->logs->messages("ScreenParams").size(), 2u);
    }

    // Double tap on the panels (mouse presses; a touch arrives as one too) → the settings icon
    // → a tap on it opens the PIN dialog of the service entry.
    void settingsIconPath() {
        contexts->setContextJson(ordertest::stateContext("growing"));
        auto v = ui->view(QStringLiteral("home/ScreenHome.qml"), QSize(1024, 768));
        QVERIFY(v);
        auto* root = v->rootObject();
        auto navigator = ui->navigator();
        // The unpaired display's link check opens the connect dialog first; close it.
        QTRY_COMPARE(navigator->currentRouteName(), QString("connect"));
        navigator->closeRoute(navigator->topRouteId());
        QTRY_COMPARE(navigator->depth(), 0);

        QVERIFY(!uitest::findVisible(root, "settingsIcon"));
        const QPoint at(700, 400);
        QTest::mouseDClick(v.get(), Qt::LeftButton, Qt::NoModifier, at);
        auto* icon = uitest::findVisible(root, "settingsIcon");
        if (!icon) {
            // Some platforms deliver the double click as two taps.
            QTest::mouseClick(v.get(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseClick(v.get(), Qt::LeftButton, Qt::NoModifier, at);
        }
        QTRY_VERIFY(uitest::findVisible(root, "settingsIcon"));
        uitest::tap(uitest::findVisible(root, "settingsIcon"));
        QTRY_COMPARE(navigator->currentRouteName(), QString("settings_pin"));
    }
};

QTEST_MAIN(HomeScreenshotsTest)
#include "homescreenshotstest.moc"
