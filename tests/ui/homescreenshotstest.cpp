// The home screen in every order state, preset, theme and canvas, saved as screenshots under
// <build>/screenshots/ui/home-<state>-<look>.png for people to look at. Checked here: the
// screen loads without a QML warning, the price column is aligned, nothing of the order panel
// lies outside the window, and the settings icon path works from a double tap.

#include <QQmlEngine>
#include <QQuickView>
#include <QTest>

#include "HomeScreenshot.h"
#include "OrderFixtures.h"
#include "UiTestSupport.h"
#include "app/services/intake/ServiceAppContext.h"
#include "app/services/link/ServiceTerminals.h"
#include "app/services/scale/ServiceDisplayScale.h"
#include "ui/home/ScreenHomeModel.h"
#include "ui/shell/ToolsNavigator.h"
#include "ui/shell/UiPaths.h"

using namespace vitrel;

class HomeScreenshotsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<uitest::HomeScreenshot> shot;
    linktest::LinkEnvironment* link = nullptr;
    uitest::UiEnvironment* ui = nullptr;
    app::services::ServiceAppContext* contexts = nullptr;

    static void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
        if (!item->isVisible()) return;
        if (item->objectName() == name) out << item;
        for (auto* child : item->childItems()) collect(child, name, out);
    }

private Q_SLOTS:
    void init() {
        shot = std::make_unique<uitest::HomeScreenshot>();
        link = shot->link.get();
        ui = shot->ui.get();
        contexts = shot->contexts.get();
    }
    void cleanup() { shot.reset(); }

    void states_data() {
        uitest::addLookRows({"empty", "growing", "loyalty", "payment", "paid", "paidNoPoints"});
    }
    void states() {
        QVERIFY(shot->open(ordertest::stateContext));
        const QString& state = shot->state;
        const QSize size = shot->size;
        auto* root = shot->root();
        auto* order = uitest::find(root, "orderPanel");
        QVERIFY(order);
        auto* model = order->property("model").value<QObject*>();
        auto* controller = model->property("priceWidth").value<QObject*>();
        if (state != "empty") QTRY_VERIFY(controller->property("complete").toBool());
        auto* list = uitest::find(root, "orderList");
        QTRY_VERIFY(uitest::showsItsEnd(list));
        uitest::settle(shot->view.get());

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
        const bool paying = state == "payment" || state.startsWith("paid");
        QCOMPARE(uitest::findVisible(root, "paymentDialog") != nullptr, paying);
        // The total ends on the exact amount, kopecks included ("2 758.99 ₽" is not "2 759 ₽").
        QTRY_COMPARE(uitest::find(root, "totalCounter")->property("text").toString(),
                     model->property("totalText").toString() + " ₽");
        if (paying) {
            // A whole sentence; the basic preset's message is narrowed (width axis 80).
            auto* message = uitest::findVisible(root, "paymentMessage");
            QVERIFY(message);
            const QString text = message->property("text").toString();
            if (state == "paidNoPoints") QCOMPARE(text, QString("Анна, спасибо за заказ!"));
            if (state == "paid") QCOMPARE(text, QString("Анна, вам начислено"));
            QCOMPARE(uitest::findVisible(root, "paymentPoints") != nullptr, state == "paid");
            if (shot->preset == "basic")
                QCOMPARE(message->property("font").value<QFont>().stretch(), 80);
        }

        // Every text stands out from what it is drawn on; no QML warning.
        shot->save(QStringLiteral("home"));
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
        uitest::settle(v.get());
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
        QTest::qWait(50);                                              // no line may come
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
        QTest::qWait(50);  // and no third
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
