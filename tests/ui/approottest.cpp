// The mounted application root: the window with the home screen whose link check runs after
// the first frame, the progress overlay asked for before the first frame, toasts, and the
// window that says the start-up failed.

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

#include "UiTestSupport.h"
#include "app/services/link/ServiceTerminals.h"
#include "testsupport/LinkTestSupport.h"
#include "ui/shell/ApplicationRoot.h"

using namespace vitrel;
using ui::shell::ApplicationRoot;

// Builds the application root anew for each test, mounts it and checks what its window shows.
// init() fills the service registry through the link and UI environments, initialises the
// terminals service and constructs the root last, because the root relies on those entries. A test
// then calls mount() or mountFailure(), waits until the window is exposed and looks items up by
// objectName. Fades and route changes run on the event loop, so their results are polled instead
// of being read once.
class AppRootTest : public QObject {
    Q_OBJECT

    std::unique_ptr<linktest::LinkEnvironment> link;
    std::unique_ptr<uitest::UiEnvironment> ui;
    std::unique_ptr<ApplicationRoot> root;

    // Takes the first root object of the QML engine. Before anything is loaded value(0) gives null
    // and the cast passes it on, so a test can verify the window instead of crashing on it.
    QQuickWindow* window() const {
        return qobject_cast<QQuickWindow*>(root->engine()->rootObjects().value(0));
    }

private Q_SLOTS:
    void init() {
        link = std::make_unique<linktest::LinkEnvironment>("http://127.0.0.1:9");
        ui = std::make_unique<uitest::UiEnvironment>();
        link->get<app::services::ServiceTerminals>()->init();
        root = std::make_unique<ApplicationRoot>();
    }
    // Reverse of init(): the root goes while the registry is still filled, since destroying the UI
    // environment empties it.
    void cleanup() {
        root.reset();
        ui.reset();
        link.reset();
    }

    void homeScreenMountsAndChecksTheLinkAfterItsFirstFrame() {
        QVERIFY(root->mount());
        QVERIFY(window());
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QVERIFY(ui->navigator()->isMounted());
        QVERIFY(uitest::find(window()->contentItem(), "HomeScreen_ScaffoldKey"));
        // Never paired: the check opens the connect dialog that cannot be dismissed.
        QTRY_COMPARE(ui->navigator()->currentRouteName(), QString("connect"));
        // The route name can change before the dialog's items exist, so the field is waited for
        // separately.
        QTRY_VERIFY(uitest::findVisible(window()->contentItem(), "codeField"));
        uitest::waitForRoutes(window()->contentItem());
        uitest::settle(window());
        uitest::screenshot(window(), "home-unpaired");
    }

    void overlayAskedForBeforeTheFirstFrameShowsOnIt() {
        // No window exists yet, so the request has to be remembered until mount() creates the
        // overlay. The returned key is what hide() needs later to end this same request.
        const auto key = ui->progress()->show(false, {});
        QVERIFY(root->mount());
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        auto* overlay = uitest::find(window()->contentItem(), "progressOverlay");
        QVERIFY(overlay);
        QTRY_COMPARE(overlay->opacity(), 1.0);
        ui->progress()->hide(key);
        QTRY_VERIFY(!overlay->isVisible());
    }

    void errorToastShowsAtTheTopAndATapClosesIt() {
        QVERIFY(root->mount());
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        ui->flushbar()->showError("Нет связи с сервером");
        auto* toast = uitest::find(window()->contentItem(), "toast");
        QTRY_COMPARE(toast->y(), 0.0);
        // fromRgba reads the number as alpha, red, green, blue: FF is opaque, E74C3C the red of an
        // error.
        QCOMPARE(toast->property("color").value<QColor>(), QColor::fromRgba(0xFFE74C3C));
        uitest::tap(toast);
        // Two waits, because the toast's state ends first and the item may stay visible while it
        // leaves.
        QTRY_VERIFY(!ui->flushbar()->isShown());
        QTRY_VERIFY(!toast->isVisible());
    }

    void failedStartUpSaysWhy() {
        // Called in place of mount(), so the window carries the message and no home screen is
        // needed.
        QVERIFY(root->mountFailure("preferences cannot be written"));
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        auto* message = uitest::find(window()->contentItem(), "failureMessage");
        QVERIFY(message);
        QCOMPARE(message->property("text").toString(), QString("preferences cannot be written"));
    }
};

QTEST_MAIN(AppRootTest)
#include "approottest.moc"
