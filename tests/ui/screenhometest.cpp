// The home screen's behaviour: the link check's three ways (unpaired, failure with retry),
// the settings-icon gesture, the layout split and the debug payload.

#include <QTest>
#include <fstream>

#include "UiTestSupport.h"
#include "app/models/backend/AuthData.h"
#include "app/models/backend/ConnectResponse.h"
#include "app/models/backend/RootPayload.h"
#include "app/services/intake/ServiceAppContext.h"
#include "app/services/link/ServiceAuth.h"
#include "app/services/link/ServicePayloads.h"
#include "app/services/link/ServiceTerminals.h"
#include "app/services/scale/ServiceDisplayScale.h"
#include "testsupport/FakeBackend.h"
#include "testsupport/LinkTestSupport.h"
#include "testsupport/SourcePaths.h"
#include "ui/debug/DebugPayloadHandle.h"
#include "ui/home/ScreenHomeModel.h"
#include "ui/widgets/WidgetAlertModel.h"

using namespace vitrel;
using app::services::ServiceDisplayScale;
using support::format::Json;
using ui::home::ScreenHomeModel;
using ui::shell::ToolsNavigator;

namespace {

// Takes the bare name and adds folder and ending: "auth_data" is read from link/auth_data.json.
Json fixture(const std::string& name) {
    return Json::parse(vitrel::testsupport::fixtureText(std::string("link/") + name + ".json"));
}

}  // namespace

// Every test starts from an environment without a reachable backend, payload data or token, and
// adds what its path through the check needs. runCheckConfig is started as a run whose done flag
// is polled, while the navigator, the recorded log and the reporter show which way the check went.
class ScreenHomeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<linktest::LinkEnvironment> link;
    // Declared after link and so destroyed before it, the same order cleanup keeps: the end of
    // link empties the registry.
    std::unique_ptr<uitest::UiEnvironment> ui;

    std::shared_ptr<ToolsNavigator> navigator() const { return ui->navigator(); }

    // The alert is not found by its QML item but through the route's data: the last row is the top
    // route, and its properties carry the content's properties with the model. Null when the top
    // route holds another kind of model.
    ui::widgets::WidgetAlertModel* topAlert() const {
        const auto nav = navigator();
        const QModelIndex top = nav->index(nav->rowCount() - 1);
        const auto content = nav->data(top, ToolsNavigator::PropertiesRole)
                                 .toMap()
                                 .value("contentProperties")
                                 .toMap();
        return qobject_cast<ui::widgets::WidgetAlertModel*>(
            content.value("model").value<QObject*>());
    }

private Q_SLOTS:
    void init() {
        // Nothing listens on port 9: every request fails at once.
        link = std::make_unique<linktest::LinkEnvironment>("http://127.0.0.1:9");
        ui = std::make_unique<uitest::UiEnvironment>();
        link->get<app::services::ServiceTerminals>()->init();
    }
    void cleanup() {
        // The UI goes first, while the services in the registry still exist.
        ui.reset();
        link.reset();
    }

    // No payload data is set here, and that is what makes the display unpaired. The check then
    // ends with the connect dialog alone, which cannot be cancelled, and never gets as far as the
    // network.
    void unpairedDisplayOpensTheConnectDialogOnly() {
        ScreenHomeModel home;
        auto run = uitest::start(home.runCheckConfig());
        QTRY_VERIFY(run->done);
        QCOMPARE(navigator()->routeNames(), QStringList({"connect"}));
        QVERIFY(!navigator()->data(navigator()->index(0), ToolsNavigator::CancelableRole).toBool());
        QVERIFY(link->logs->matching("Failed get new token").empty());  // no token request
    }

    // The rows differ in how far the check gets: without a token it stops at the token request,
    // with one it goes on and fails while connecting.
    void failureIsLoggedReportedAndRetriedFromTheAlert_data() {
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<QString>("line");
        QTest::newRow("token request fails") << false << "Failed get new token";
        QTest::newRow("connect fails") << true << "Failed connect to terminals";
    }

    void failureIsLoggedReportedAndRetriedFromTheAlert() {
        QFETCH(bool, withToken);
        QFETCH(QString, line);
        // Payload data makes the display count as paired, so the check passes the connect dialog
        // by and reaches the requests.
        link->get<app::services::ServicePayloads>()->setData(
            app::models::RootPayload::fromJson(fixture("root_payload")));
        if (withToken)
            link->get<app::services::ServiceAuth>()->setAuthData(
                app::models::AuthData::fromJson(fixture("auth_data")));

        ScreenHomeModel home;
        auto run = uitest::start(home.runCheckConfig());
        QTRY_COMPARE(navigator()->currentRouteName(), QString("alert"));
        // Exactly one line now, so that the count of two further down can only come from the
        // retry.
        QCOMPARE(link->logs->matching(line.toStdString()).size(), 1u);
        QVERIFY(!link->reporter->all.empty());
        QVERIFY(!navigator()->data(navigator()->index(0), ToolsNavigator::CancelableRole).toBool());
        auto* alert = topAlert();
        QVERIFY(alert);
        QVERIFY(alert->isError());
        QCOMPARE(alert->titleText(), QString("ЧТО-ТО ПОШЛО НЕ ТАК"));
        QCOMPARE(alert->buttonText(), QString("Повторить"));
        QVERIFY(!run->done);  // the run waits for its alert
        QCOMPARE(alert->tapPrimaryAfter(), ScreenHomeModel::linkRetryDelay(0));

        alert->tapPrimary();  // the card asks its frame to close; the frame closes the route
        navigator()->closeRoute(navigator()->topRouteId());
        QTRY_VERIFY(run->done);
        // The retry ran the whole check again and failed the same way.
        QTRY_COMPARE(link->logs->matching(line.toStdString()).size(), 2u);
        // The second alert stands alone: the first was closed and not left underneath.
        QTRY_COMPARE(navigator()->depth(), 1);
        QCOMPARE(navigator()->currentRouteName(), QString("alert"));
        // A second failure in a row waits longer before it repeats by itself.
        QTRY_VERIFY(topAlert() &&
                    topAlert()->tapPrimaryAfter() == ScreenHomeModel::linkRetryDelay(1));
    }

    // The wait doubles from 30 seconds: four earlier failures give 30 * 16 = 480, and five would
    // give 960, which is cut to 600. The row with 3000 guards the arithmetic, as doubling that
    // often would overflow any integer type.
    void failedLinkCheckRepeatsByItselfBackingOff_data() {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("seconds");
        QTest::newRow("first") << 0 << 30;
        QTest::newRow("second") << 1 << 60;
        QTest::newRow("fifth") << 4 << 480;
        QTest::newRow("longest") << 5 << 600;
        QTest::newRow("a day of failures") << 3000 << 600;
    }
    void failedLinkCheckRepeatsByItselfBackingOff() {
        QFETCH(int, failures);
        QFETCH(int, seconds);
        QCOMPARE(ScreenHomeModel::linkRetryDelay(failures), std::chrono::seconds(seconds));
    }

    // Cancelling the registration's overlay is the staff's choice, as in the connect dialog:
    // an information line, no error line, no report and no retry alert.
    void cancelledOverlayEndsTheCheckQuietly() {
        vitrel::testsupport::FakeBackend backend;
        backend.handler = [](const vitrel::testsupport::SeenRequest&) {
            auto answer = vitrel::testsupport::Answer::json(fixture("connect_response").dump());
            // The answer takes three seconds while the run must end within one, so only the
            // cancellation can have ended it.
            answer.delayMs = 3000;
            return answer;
        };
        // Both are released before the new ones are built. Assigning directly would construct the
        // new environment first and then destroy the old one, whose end would empty the registry
        // just filled.
        ui.reset();
        link.reset();  // its end empties the registry
        link = std::make_unique<linktest::LinkEnvironment>(backend.baseUrl());
        ui = std::make_unique<uitest::UiEnvironment>();
        link->get<app::services::ServiceTerminals>()->init();
        link->get<app::services::ServicePayloads>()->setData(
            app::models::RootPayload::fromJson(fixture("root_payload")));
        link->get<app::services::ServiceAuth>()->setAuthData(
            app::models::AuthData::fromJson(fixture("auth_data")));

        ScreenHomeModel home;
        auto run = uitest::start(home.runCheckConfig());
        // Waits until the request has reached the backend, so that the cancellation hits a check
        // already under way.
        QTRY_COMPARE(backend.requests.size(), std::size_t(1));
        link->progress->userCancels();
        QTRY_VERIFY_WITH_TIMEOUT(run->done, 1000);
        QVERIFY(link->logs->matching("Failed connect to terminals").empty());
        QCOMPARE(link->logs->matching("cancelled", support::logging::Level::Info).size(), 1u);
        QVERIFY(link->reporter->all.empty());
        QVERIFY(navigator()->routeNames().isEmpty());
        // Torn down here and not left to cleanup, because the local backend is destroyed when this
        // function returns. Resetting the empty pointers again in cleanup does nothing.
        ui.reset();
        link.reset();
    }

    // A double tap toggles: the second one hides the icon and stops its timer, so no old timer can
    // cut the third showing short.
    void doubleTapShowsTheSettingsIconForFiveSeconds() {
        ScreenHomeModel home;
        home.onDoubleTap();
        QVERIFY(home.settingsIconVisible());
        home.onDoubleTap();
        QVERIFY(!home.settingsIconVisible());
        QVERIFY(!home.isSettingsTimerActive());

        home.onDoubleTap();
        // The default QTRY timeout is five seconds, the very time the icon stays, so a longer one
        // is given.
        QTRY_VERIFY_WITH_TIMEOUT(!home.settingsIconVisible(), 7000);
    }

    // The canvas nearest to the window's proportions decides the share. 1920x1080 is about 1.78
    // and closer to 4:3 than to a square. 700x600 is 1.1667, exactly halfway between 1 and 1.3333,
    // and the tie goes to 4:3.
    void panelsShareTheWidthByCanvas_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<qreal>("leftShare");
        QTest::newRow("4:3") << QSize(1920, 1080) << 540.0 / 1024.0;
        QTest::newRow("square") << QSize(1080, 1080) << 0.5;
        QTest::newRow("exactly between") << QSize(700, 600) << 540.0 / 1024.0;
    }

    void panelsShareTheWidthByCanvas() {
        QFETCH(QSize, window);
        QFETCH(qreal, leftShare);
        ScreenHomeModel home;
        // Taken after the model exists and before the scale changes, so the difference of one
        // belongs to that change.
        const int before = home.revision();
        support::registry::locate<ServiceDisplayScale>()->init(
            ServiceDisplayScale::Window{double(window.width()), double(window.height()), 1.0});
        QCOMPARE(home.leftShare(), leftShare);
        QCOMPARE(home.revision(), before + 1);  // a scale change rebuilds the screen
    }

    void debugPayloadHidesTheSettingsPin() {
        auto terminals = link->get<app::services::ServiceTerminals>();
        terminals->setData(app::models::ConnectResponse::fromJson(fixture("connect_response")));
        ScreenHomeModel home;
        // debugPayload hands over a new handle on each call, and the test owns and deletes it.
        std::unique_ptr<ui::debug::DebugPayloadHandle> payload(home.debugPayload());
        QCOMPARE(payload->title(), QString("ScreenHome"));
        const auto& items = payload->payload().getItems();
        QCOMPARE(items.size(), 3u);
        QCOMPARE(items[0].name(), std::string("terminalId"));
        QCOMPARE(items[1].name(), std::string("config"));
        QCOMPARE(items[2].name(), std::string("context"));
        const QString text = payload->text();
        QVERIFY(text.contains(QString::fromStdString(terminals->terminalId())));
        // Shows that the configuration really is in the text, so the absence checked next is not
        // just that of an empty section.
        QVERIFY(text.contains("session_timeout_minutes"));
        QVERIFY(!text.contains("4321"));
        QVERIFY(text.contains("context: null"));

        // The context service is registered only now, after home was built. The second payload
        // finds it all the same, so it is looked up at each call and not kept from construction.
        auto contexts = std::make_shared<app::services::ServiceAppContext>(
            vitrel::support::registry::locate<vitrel::support::events::ToolsEventBus>());
        support::registry::ServiceRegistry::instance().registerSingleton(contexts);
        contexts->setContextJson(Json{{"orderOpened", true}});
        std::unique_ptr<ui::debug::DebugPayloadHandle> withContext(home.debugPayload());
        QVERIFY(!withContext->text().contains("context: null"));
    }
};

QTEST_MAIN(ScreenHomeTest)
#include "screenhometest.moc"
#include "support/events/ToolsEventBus.h"
#include "support/registry/ServiceRegistry.h"
