// The navigator's stack, the shared progress overlay, the toasts and the view-models' context
// follower, without a window.

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "UiTestSupport.h"
#include "app/branding/design/EventDesignUpdate.h"
#include "app/models/AppContext.h"
#include "app/services/intake/ServiceAppContext.h"
#include "support/events/ToolsEventBus.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/shell/ContextFollower.h"
#include "ui/shell/ToolsFlushbar.h"
#include "ui/shell/ToolsNavigator.h"
#include "ui/shell/ToolsProgressIndicator.h"

using namespace vitrel::ui::shell;
using Kind = ToolsNavigator::Kind;

namespace {

// The name stays empty: the tests expect "ScreenHome" back for qrc:/pages/ScreenHome.qml, so the
// navigator has to take it from the file name.
ToolsNavigator::Route page(const QString& name) {
    return ToolsNavigator::Route{
        QUrl(QStringLiteral("qrc:/pages/") + name + ".qml"), {}, {}, Kind::Fade, true};
}

// These dialogs share one URL, so the route name has to be given; the file name could not tell
// them apart.
ToolsNavigator::Route dialog(const QString& name, bool cancelable) {
    return ToolsNavigator::Route{
        QUrl(QStringLiteral("qrc:/frame.qml")), {}, name, Kind::Dialog, cancelable};
}

}  // namespace

class ShellToolsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every context change and design update hands over the context current at that moment;
    // nothing is called before the first event or after the follower is gone.
    void contextFollowerHandsOverTheCurrentContext() {
        uitest::UiEnvironment env;
        auto& registry = vitrel::support::registry::ServiceRegistry::instance();
        // The context service gets the bus from the registry, so the environment has to exist
        // first. Registering the service lets the follower find it.
        auto contexts = std::make_shared<vitrel::app::services::ServiceAppContext>(
            vitrel::support::registry::locate<vitrel::support::events::ToolsEventBus>());
        registry.registerSingleton(contexts);
        QStringList seen;
        // The callback may get a null pointer when there is no context yet; it is recorded as
        // "none" to keep that apart from a context without a greeting, which gives an empty
        // string.
        auto follower =
            std::make_unique<ContextFollower>([&seen](const vitrel::app::models::AppContext* c) {
                seen << (c ? QString::fromStdString(c->greetingText().value_or("")) : "none");
            });
        QVERIFY(seen.isEmpty());
        follower->refresh();
        contexts->setContextJson({{"greetingText", "first"}});
        registry.get<vitrel::support::events::ToolsEventBus>()->post(
            vitrel::app::branding::EventDesignUpdate());
        // The follower goes before the second context is set, so "second" must not show up.
        follower.reset();
        contexts->setContextJson({{"greetingText", "second"}});
        // "none" comes from refresh() with no context set, the first "first" from the new context,
        // the next one from the design update, which reads the same context again.
        QCOMPARE(seen, QStringList({"none", "first", "first"}));
    }

    void pushedRouteCompletesWithThePopValue() {
        ToolsNavigator nav(nullptr);
        // Checks the model's signals and indexes at each change and reports a breach as a test
        // failure.
        QAbstractItemModelTester tester(&nav);
        QStringList seen;
        // Added before the first open(), so that opening the home page is seen too; open() and
        // push() are both reported as "push".
        nav.addRouteObserver(
            [&](const QString& action, const QString& name) { seen << action + " " + name; });
        nav.open(page("ScreenHome"));
        auto result = uitest::start(nav.push(page("ScreenDebug")));
        QCOMPARE(nav.routeNames(), QStringList({"ScreenHome", "ScreenDebug"}));
        QCOMPARE(nav.currentRouteName(), QString("ScreenDebug"));

        nav.pop(QStringLiteral("done"));
        // The value reaches the waiting caller through the event loop, not inside pop(), hence the
        // retry.
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value->toString(), QString("done"));
        QCOMPARE(seen, QStringList({"push ScreenHome", "push ScreenDebug", "pop ScreenDebug"}));
        // The closed route stays for its exit transition, then leaves the model.
        QCOMPARE(nav.depth(), 1);
        QCOMPARE(nav.rowCount(), 2);
        QTRY_COMPARE(nav.rowCount(), 1);
    }

    void popNeedsASecondRoute() {
        ToolsNavigator nav(nullptr);
        nav.open(page("ScreenHome"));
        // Made after the home page was opened, so it counts only what pop() would emit.
        QSignalSpy depth(&nav, &ToolsNavigator::depthChanged);
        QVERIFY(!nav.canPop());
        nav.pop();
        QCOMPARE(nav.depth(), 1);
        QCOMPARE(depth.count(), 0);
    }

    void clearBackStackLeavesTheFirstRoute() {
        ToolsNavigator nav(nullptr);
        QAbstractItemModelTester tester(&nav);
        nav.open(page("ScreenHome"));
        auto second = uitest::start(nav.push(page("A")));
        // Not cancelable on purpose: that flag stops the back action, but clearBackStack() closes
        // the dialog all the same.
        nav.open(dialog("connect", false));
        nav.clearBackStack();
        QCOMPARE(nav.routeNames(), QStringList({"ScreenHome"}));
        QTRY_VERIFY(second->done);
        // The caller waiting on page A is released as well, with an invalid value because nobody
        // gave one.
        QVERIFY(!second->value->isValid());
        QTRY_COMPARE(nav.rowCount(), 1);
    }

    void backAction_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("cancelable");
        QTest::addColumn<bool>("closes");
        QTest::newRow("cancelable dialog") << Kind::Dialog << true << true;
        QTest::newRow("dialog that is not cancelable") << Kind::Dialog << false << false;
        QTest::newRow("page") << Kind::Fade << true << true;
    }

    void backAction() {
        QFETCH(Kind, kind);
        QFETCH(bool, cancelable);
        QFETCH(bool, closes);
        ToolsNavigator nav(nullptr);
        nav.open(page("ScreenHome"));
        // Starts as a valid value. If the callback never ran, the text would still be there and
        // the check for an invalid value would fail.
        QVariant closedWith = QStringLiteral("not closed");
        nav.open(ToolsNavigator::Route{QUrl("qrc:/x.qml"), {}, "top", kind, cancelable},
                 [&](const QVariant& v) { closedWith = v; });
        nav.back();
        // Home and the top route make 2; a successful back leaves 1.
        QCOMPARE(nav.depth(), closes ? 1 : 2);
        if (closes) QVERIFY(!closedWith.isValid());  // closed without a value
    }

    void dialogsKnowTheirRouteAndClosingOneBelowTheTopKeepsTheTop() {
        ToolsNavigator nav(nullptr);
        nav.open(page("ScreenHome"));
        const int first = nav.open(dialog("alert", true));
        const int second = nav.open(dialog("status", true));
        // Row 0 is the home page, 1 the alert, 2 the status dialog. The route was given no
        // properties, so the navigator adds routeId itself; with it a dialog can close its own
        // route even when another lies above it.
        const auto props = nav.data(nav.index(2), ToolsNavigator::PropertiesRole).toMap();
        QCOMPARE(props.value("routeId").toInt(), second);
        // Made after all routes are open: closing one below the top must not announce a new top.
        QSignalSpy top(&nav, &ToolsNavigator::topRouteIdChanged);
        nav.closeRoute(first, true);
        QCOMPARE(nav.routeNames(), QStringList({"ScreenHome", "status"}));
        QCOMPARE(top.count(), 0);
        nav.closeRoute(first, true);  // already closing: ignored
        nav.closeRoute(9999, true);   // unknown: ignored
        // Home and "status" remain. Had the repeated or the unknown id closed something, this
        // would be 1 or less.
        QCOMPARE(nav.depth(), 2);
    }

    // Both conditions are needed, in either order of loss: mounted without a route gives no
    // context, nor does an open route after unmounting.
    void contextNeedsMountAndARoute() {
        ToolsNavigator nav(nullptr);
        nav.setMounted(true);
        QVERIFY(!nav.hasContext());
        nav.open(page("ScreenHome"));
        QVERIFY(nav.hasContext());
        nav.setMounted(false);
        QVERIFY(!nav.hasContext());
    }

    // Each show() returns its own token and each hide() ends just that request; the overlay is on
    // while at least one request is pending.
    void overlayStaysUntilTheLastHide() {
        ToolsProgressIndicator host(nullptr);
        QSignalSpy shown(&host, &ToolsProgressIndicator::shownChanged);
        const auto a = host.show(true, {});
        const auto b = host.show(true, {});
        QVERIFY(host.isShown());
        host.hide(a);
        QTRY_COMPARE(host.pendingCount(), 1u);
        QVERIFY(host.isShown());

        QElapsedTimer clock;
        // Started before hide(b), so the measured time covers the whole delay. The limit is 95 and
        // not 100 because a coarse Qt timer may fire up to 5 % early.
        clock.start();
        host.hide(b);
        QVERIFY(host.isShown());  // the hide waits 100 ms
        QTRY_VERIFY(!host.isShown());
        QVERIFY(clock.elapsed() >= 95);
        QCOMPARE(shown.count(), 2);  // on and off once
    }

    void showDuringTheHideDelayKeepsTheOverlay() {
        ToolsProgressIndicator host(nullptr);
        QSignalSpy shown(&host, &ToolsProgressIndicator::shownChanged);
        const auto a = host.show(true, {});
        host.hide(a);
        // Request b comes while a still waits out its hide delay. When a then drops out, the count
        // goes from 2 to 1 and never reaches 0, so the overlay doesn't flicker; the single
        // shownChanged proves it.
        const auto b = host.show(true, {});
        QTRY_COMPARE(host.pendingCount(), 1u);
        QVERIFY(host.isShown());
        QCOMPARE(shown.count(), 1);
        host.hide(12345);   // not pending
        QTest::qWait(150);  // longer than the hide delay: the overlay stays
        QVERIFY(host.isShown());
        host.hide(b);
        QTRY_VERIFY(!host.isShown());
    }

    // The callbacks add 1 and 10, so a wrong total would tell which of them ran. The second
    // request is cancelable, but it isn't asked while the older one is pending.
    void cancelFollowsTheOldestRequest() {
        ToolsProgressIndicator host(nullptr);
        int cancels = 0;
        host.show(false, [&] { ++cancels; });
        host.show(true, [&] { cancels += 10; });
        host.cancel();      // the oldest is not cancelable: nothing happens
        QTest::qWait(150);  // no callback may come
        QCOMPARE(cancels, 0);
        QCOMPARE(host.pendingCount(), 2u);
    }

    void cancelHidesAndCallsBackOnce() {
        ToolsProgressIndicator host(nullptr);
        int cancels = 0;
        host.show(true, [&] { ++cancels; });
        host.cancel();
        host.cancel();  // still pending during the hide delay: not cancelled twice
        // Checked without waiting: the callback runs inside cancel(), while the overlay goes off
        // only after the delay.
        QCOMPARE(cancels, 1);
        QTRY_VERIFY(!host.isShown());
    }

    void toastsTakeTheirColourWhenShownAndTapCloses() {
        std::uint32_t info = 0xFF3CB670;
        // The bar is given functions and not colours. It has to call them when a toast is shown; a
        // colour read in the constructor would still be the first value of info.
        ToolsFlushbar bar([&] { return info; }, [] { return 0xFFE74C3Cu; });
        QSignalSpy changed(&bar, &ToolsFlushbar::toastChanged);
        info = 0xFF8FC056;  // start-up changes the colour after the bar was made
        bar.showMessage("Готово");
        QVERIFY(bar.isShown());
        QCOMPARE(bar.color(), QColor::fromRgba(0xFF8FC056));
        bar.showError("Ошибка");
        QCOMPARE(bar.text(), QString("Ошибка"));
        QCOMPARE(bar.color(), QColor::fromRgba(0xFFE74C3C));
        bar.dismiss();
        QVERIFY(!bar.isShown());
        bar.dismiss();
        // One change each for the message, the error that replaces it and the first dismiss(). The
        // second dismiss() finds nothing shown and emits nothing.
        QCOMPARE(changed.count(), 3);
    }
};

// No GUI application is needed: the tests use models, signals and timers, for which the core event
// loop is enough.
QTEST_GUILESS_MAIN(ShellToolsTest)
#include "shelltoolstest.moc"
