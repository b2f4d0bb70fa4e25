// The debug overlay on a page of the navigator: icon shown when debugging is on, tap gives the
// page's payload to the viewer, long press opens the debug screen, a drag pushes the icon away.

#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "UiTestSupport.h"
#include "app/config/Config.h"
#include "support/debug/ServiceMirvelDebug.h"
#include "support/debug/SlowRequests.h"
#include "support/storage/ToolsStorage.h"
#include "testsupport/LinkTestSupport.h"
#include "ui/debug/DebugOverlaySource.h"
#include "ui/debug/WidgetDebugDataModel.h"

using namespace vitrel;
using support::registry::ServiceRegistry;

namespace {

// Puts a page with the debug overlay on the navigator and acts on its icon with mouse events, then
// reads the outcome from the navigator's routes. The page is written to a temporary directory and
// loaded like any other page. Its asked counter tells whether a gesture requested the payload, and
// setting give to false makes the provider return null. Each test begins with open(), and
// cleanup() takes down what it built.
const char* kPage = R"(
import QtQuick
import Vitrel.Ui
DebugOverlay {
    id: page
    property bool give: true
    property int asked: 0
    payloadProvider: function() { asked++; return give ? model.debugPayload() : null }
    ScreenHomeModel { id: model }
    Rectangle { anchors.fill: parent; color: "white" }
}
)";

}  // namespace

// There is no init() here, because open() needs to know whether debugging is on before the page is
// created.
class DebugOverlayTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<linktest::LinkEnvironment> link;
    std::unique_ptr<uitest::UiEnvironment> env;
    std::unique_ptr<QQuickView> view;

    // Goes through the route's item, named after the file DebugPage.qml, to the page it holds. The
    // result is null while the page is not there, but the route itself must already exist.
    QQuickItem* page() const {
        return uitest::find(view->rootObject(), "route_DebugPage")
            ->property("page")
            .value<QQuickItem*>();
    }

    // Builds everything in the order it is needed: link environment, debug service, UI
    // environment, page, view. The page is pushed before the view is made, so the view finds it on
    // the navigator when it loads.
    void open(bool debugEnabled) {
        // No settings PIN configured: the gestures open at once (the PIN gate has its own test).
        link = std::make_unique<linktest::LinkEnvironment>();
        auto& r = ServiceRegistry::instance();
        r.get<app::config::Config>()->defaultSettingsPin = "";
        auto storage = link->storage;
        auto debug = std::make_shared<support::debug::ServiceMirvelDebug>(
            storage, std::make_shared<support::debug::SlowRequests>());
        // Debugging counts as on after both steps, the switch and the removal of the lock. Without
        // them the service stays in its initial state, in which the icon is hidden.
        if (debugEnabled) {
            debug->setDebugEnabled();
            debug->clearDebugLock();
        }
        r.registerSingleton(debug);
        env = std::make_unique<uitest::UiEnvironment>();
        const QString file = dir.filePath("DebugPage.qml");
        // The unnamed stream closes at the end of this statement, so the whole page is on disk
        // before its address is pushed.
        std::ofstream(file.toStdString()) << kPage;
        env->navigator()->pushPage(QUrl::fromLocalFile(file));
        env->navigator()->setMounted(true);
        view = env->view(QStringLiteral("shell/NavigatorView.qml"));
        QVERIFY(view);
        // The route is awaited before the page, since page() reads a property of the route item.
        QTRY_VERIFY(uitest::find(view->rootObject(), "route_DebugPage"));
        QTRY_VERIFY(page());
    }

    // Searches below the page, so an icon on a route opened later is not mistaken for this one.
    QQuickItem* icon() const { return uitest::find(page(), "debugIcon"); }

private Q_SLOTS:
    // The view is destroyed while the services its items use still exist; the registry is emptied
    // last so the next open() starts with no old entries.
    void cleanup() {
        view.reset();
        env.reset();
        link.reset();
        ServiceRegistry::instance().reset();
    }

    void iconFollowsTheDebugSwitch_data() {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("debugging on") << true;
        QTest::newRow("still locked") << false;
    }

    void iconFollowsTheDebugSwitch() {
        QFETCH(bool, enabled);
        open(enabled);
        QCOMPARE(icon()->isVisible(), enabled);
    }

    void tapOpensTheViewerWithThePagesPayload() {
        open(true);
        uitest::tap(icon());
        QTRY_COMPARE(env->navigator()->currentRouteName(), QString("ScreenDebugData"));
        QTRY_VERIFY(uitest::findVisible(view->rootObject(), "payloadTitle"));
        QCOMPARE(
            uitest::findVisible(view->rootObject(), "payloadTitle")->property("text").toString(),
            QString("ScreenHome"));
        QTRY_VERIFY(uitest::findVisible(view->rootObject(), "payloadTree"));
        // The viewer passes its C++ model out through a property, which lets the test read the
        // rows without searching for row items. The first row is the first entry of the page's
        // payload.
        auto* tree = uitest::findVisible(view->rootObject(), "payloadTree")
                         ->property("tree")
                         .value<ui::debug::WidgetDebugDataModel*>();
        QVERIFY(tree);
        QCOMPARE(tree->rows().front().plain, QString("terminalId"));
    }

    void tapWithoutAPayloadOpensNothing() {
        open(true);
        page()->setProperty("give", false);
        uitest::tap(icon());
        // The counter reaching 1 proves that the tap arrived and the provider was asked, so the
        // unchanged depth below is due to the null payload and not to a missed tap.
        QTRY_COMPARE(page()->property("asked").toInt(), 1);
        QTest::qWait(200);  // no viewer may open
        QCOMPARE(env->navigator()->depth(), 1);
    }

    void longPressOpensTheDebugScreen() {
        open(true);
        // A point 20 units into the icon, in window coordinates. Press and release use the same
        // point, so the gesture has no movement and cannot be taken for a drag.
        const QPoint at = icon()->mapToScene({20, 20}).toPoint();
        QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::qWait(1200);  // held past the long press
        QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_COMPARE(env->navigator()->currentRouteName(), QString("ScreenDebug"));
        // Row 0 is the page and row 1 the debug screen above it.
        QCOMPARE(env->navigator()
                     ->data(env->navigator()->index(1), ui::shell::ToolsNavigator::KindRole)
                     .toInt(),
                 int(ui::shell::ToolsNavigator::Kind::Platform));
    }

    void dragPushesTheIconAway() {
        open(true);
        // Taken before the drag, because the icon moves and the later tap must hit the place where
        // it used to be.
        const QPoint at = icon()->mapToScene({20, 20}).toPoint();
        QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, at);
        // Eight moves of 6 pixels to the left, 10 ms apart, end 48 pixels from the start, where
        // the button is released. Small steps let the handler recognise a drag, which a single
        // jump might not.
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(view.get(), at - QPoint(step * 6, 0), 10);
        QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, at - QPoint(48, 0));
        QTRY_VERIFY(!icon()->isVisible());
        uitest::tapAt(view.get(), at);
        QTest::qWait(200);  // the hidden icon may not take the tap
        // Zero covers both gestures: neither the drag nor the tap after it asked for the payload.
        QCOMPARE(page()->property("asked").toInt(), 0);
        QCOMPARE(env->navigator()->depth(), 1);
    }

    void iconColoursPerPreset() {
        open(true);
        auto source = ServiceRegistry::instance().get<ui::debug::DebugOverlaySource>();
        QCOMPARE(source->iconColor(), QColor(Qt::black));
        // An alpha of 31 out of 255 is about 12 percent, a faint tint of the icon's own colour.
        // The same source object is read again after the preset changes, so it has to follow the
        // design by itself.
        QCOMPARE(source->iconBackground(), QColor(0, 0, 0, 31));
        env->setDesign("classic", "");
        QCOMPARE(source->iconColor(), QColor(Qt::white));
        QCOMPARE(source->iconBackground(), QColor(255, 255, 255, 31));
    }
};

QTEST_MAIN(DebugOverlayTest)
#include "debugoverlaytest.moc"
