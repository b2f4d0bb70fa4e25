// Pairing end to end: pos-sim serves the token, payloads and terminals services in the test
// process and publishes on the private broker; the connect dialog's model is driven with the
// simulator's pairing code offscreen. The pairing is stored, the status dialog opens, a context
// the simulated POS publishes reaches ServiceAppContext; the unlink then forgets the pairing and
// leaves the connect dialog that cannot be dismissed. With a broker node of its own, the test
// also stops the broker of a paired display: the link health then reports the link down (the
// status mark shows, the status dialog says what is down) and up again once the node is back.

#include <QDateTime>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include "UiTestSupport.h"
#include "app/services/health/ServiceLinkHealth.h"
#include "app/services/intake/IntakeSetup.h"
#include "app/services/intake/ServiceAppContext.h"
#include "app/services/intake/ServiceRabbit.h"
#include "app/services/link/LinkCalls.h"
#include "app/services/link/ServiceAuth.h"
#include "app/services/link/ServicePayloads.h"
#include "app/services/link/ServiceTerminals.h"
#include "pos-sim/PosMessages.h"
#include "testsupport/Broker.h"
#include "testsupport/LinkTestSupport.h"
#include "testsupport/PosSimHarness.h"
#include "ui/service/DialogConnect.h"
#include "ui/service/DialogConnectModel.h"
#include "ui/service/DialogStatus.h"
#include "ui/shell/DetachedTask.h"
#include "ui/widgets/WidgetAlertModel.h"

using namespace vitrel;
using namespace std::chrono_literals;
using app::services::ServiceAppContext;
using app::services::ServicePayloads;
using app::services::ServiceTerminals;
using ui::shell::ToolsNavigator;

namespace {

tools::possim::SimSettings simSettings(
    const support::amqp::AmqpSettings& broker = testsupport::brokerSettings()) {
    tools::possim::SimSettings s = tests::simOnBroker(broker);
    s.password = QString::fromLatin1(linktest::LinkEnvironment::kPassword);
    s.code = QStringLiteral("482916");
    return s;
}

}  // namespace

class PairingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<tests::PosSimHarness> sim;
    std::unique_ptr<linktest::LinkEnvironment> link;
    std::unique_ptr<uitest::UiEnvironment> ui;
    std::unique_ptr<QQuickView> view;
    QTemporaryDir pages;

    std::shared_ptr<ToolsNavigator> navigator() const { return ui->navigator(); }

    template <class T>
    T* topModel() const {
        return uitest::topModel<T>(*navigator());
    }

    bool topIsCancelable() const {
        const auto nav = navigator();
        for (int row = nav->rowCount() - 1; row >= 0; --row)
            if (!nav->data(nav->index(row), ToolsNavigator::ClosingRole).toBool())
                return nav->data(nav->index(row), ToolsNavigator::CancelableRole).toBool();
        return false;
    }

    // Presses the confirming button of the alert on top (the frame closes it).
    void confirmTopAlert() {
        QTRY_COMPARE_WITH_TIMEOUT(navigator()->currentRouteName(), QString("alert"), 10000);
        auto* alert = topModel<ui::widgets::WidgetAlertModel>();
        QVERIFY(alert);
        uitest::waitForRoutes(view->rootObject());
        uitest::tap(uitest::findVisible(view->rootObject(), "primaryButton"));
    }

    static int countOf(const std::string& text, const std::string& part) {
        int count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    // The simulator on the given broker, the display's link and intake services, and the
    // navigator with a plain home page under the connect dialog.
    void start(const support::amqp::AmqpSettings& broker = testsupport::brokerSettings()) {
        sim = std::make_unique<tests::PosSimHarness>(simSettings(broker));
        QVERIFY2(!sim->error, qPrintable(sim->error.value_or(QString())));

        link = std::make_unique<linktest::LinkEnvironment>(sim->url(QString()).toStdString(), 10s);
        app::services::ServiceRabbitTimings fast;
        fast.setupDelay = 200ms;
        fast.attemptInterval = 200ms;
        fast.manager.reconnectDelay = 200ms;
        fast.backoffInitial = 500ms;
        fast.backoffMaximum = 2s;
        app::services::linkcalls::reset();
        app::services::registerIntakeServices(support::registry::ServiceRegistry::instance(), fast);
        ui = std::make_unique<uitest::UiEnvironment>();
        link->get<ServicePayloads>()->init();
        link->get<ServiceTerminals>()->init();

        navigator()->setMounted(true);
        QFile home(pages.filePath("Home.qml"));
        QVERIFY(home.open(QIODevice::WriteOnly));
        home.write("import QtQuick\nRectangle { color: \"#8a8f98\" }\n");
        home.close();
        navigator()->pushPage(QUrl::fromLocalFile(home.fileName()), {}, QStringLiteral("home"));
        view = ui->view(QStringLiteral("shell/NavigatorView.qml"));
        QVERIFY(view);
    }

    // Pairs with the simulator's code through the connect dialog, as staff do; ends with the
    // status dialog over the home page.
    void pair() {
        ui::shell::startDetached(ui::service::DialogConnect::show(false), "connect");
        QTRY_COMPARE(navigator()->currentRouteName(), QString("connect"));
        auto* dialog = topModel<ui::service::DialogConnectModel>();
        QVERIFY(dialog);
        dialog->setCode("482916");
        dialog->submit();

        confirmTopAlert();
        QTRY_COMPARE_WITH_TIMEOUT(navigator()->routeNames(), QStringList({"home", "status"}),
                                  20000);
    }

private Q_SLOTS:
    void init() {
        if (!testsupport::hasBroker())
            QSKIP("no test broker in the environment (run through ctest)");
    }

    void cleanup() {
        view.reset();
        ui.reset();
        link.reset();
        sim.reset();
    }

    void pairReceiveAndUnlink() {
        start();
        if (QTest::currentTestFailed()) return;
        // Unpaired: the dialog that cannot be dismissed, as the home screen opens it.
        pair();
        if (QTest::currentTestFailed()) return;

        // Stored, in memory and in the preferences.
        const auto& payload = link->get<ServicePayloads>()->data();
        QVERIFY(payload);
        QCOMPARE(QString::fromStdString(payload->terminalId()), simSettings().posTerminalId);
        QVERIFY(link->storage->getStringNullable(ServicePayloads::kKeyPayload));
        QVERIFY(link->get<ServiceTerminals>()->data());
        QVERIFY(link->get<app::services::ServiceAuth>()->isContainsToken());
        // The connect reply carries the broker credentials: stored protected, not as JSON.
        const auto reply = link->storage->getStringNullable(ServiceTerminals::kKeyStorage);
        QVERIFY(reply);
        QVERIFY(!reply->empty() && reply->front() != '{');
        QVERIFY(reply->find("rabbit_mq_config") == std::string::npos);

        // The simulated POS publishes a context of its own on the display's exchange.
        const std::string greeting = "Проверка " + QUuid::createUuid().toString().toStdString();
        support::format::Json context = {{"terminalId", simSettings().posTerminalId.toStdString()},
                                         {"greetingText", greeting}};
        const QString ownId = QString::fromStdString(link->get<ServiceTerminals>()->terminalId());
        const auto body =
            tools::possim::contextTask(ownId, context, QDateTime::currentDateTimeUtc().addSecs(60));
        auto contexts = link->get<ServiceAppContext>();
        const auto received = [&] {
            return contexts->context() && contexts->context()->greetingText() == greeting;
        };
        // The queue is set up shortly after the connect; publish until the context arrives.
        for (int attempt = 0; attempt < 20 && !received(); ++attempt) {
            const auto answer = sim->send("POST", "/__pos/publish?terminal_id=" + ownId,
                                          QByteArray::fromStdString(body.dump()));
            // 409: the display's exchange is not declared yet.
            QVERIFY2(answer.status == 202 || answer.status == 409, answer.body.constData());
            (void)QTest::qWaitFor(received, 500);
        }
        QVERIFY2(received(), link->logs->all().c_str());

        // Unlink from the status dialog.
        uitest::waitForRoutes(view->rootObject());
        uitest::tap(uitest::findVisible(view->rootObject(), "primaryButton"));
        confirmTopAlert();
        QTRY_COMPARE(navigator()->routeNames(), QStringList({"home", "connect"}));
        QVERIFY(!topIsCancelable());
        QVERIFY(!link->get<ServicePayloads>()->data());
        QVERIFY(!link->storage->getStringNullable(ServicePayloads::kKeyPayload));
        QVERIFY(!link->get<ServiceTerminals>()->data());
        QVERIFY(!contexts->context());
        navigator()->back();  // refused by the dialog that cannot be dismissed
        QCOMPARE(navigator()->currentRouteName(), QString("connect"));
    }

    void linkDownWhileTheBrokerIsStopped() {
        // A node of this test's own, so stopping it disturbs no other test.
        const QString folder = testsupport::brokerEnv("VITREL_TEST_SPARE_BROKER_DIR");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString port = testsupport::brokerEnv("VITREL_TEST_SPARE_AMQP_PORT");
        environment.insert("VITREL_BROKER_AMQP_PORT", port);
        const auto stopNode = qScopeGuard([&] {
            testsupport::runBrokerScript({"stop", folder}, environment);
        });
        QVERIFY2(!testsupport::runBrokerScript({"start", folder}, environment).isNull(),
                 "spare node did not start");
        support::amqp::AmqpSettings broker = testsupport::brokerSettings();
        broker.port = port.toInt();
        start(broker);
        if (QTest::currentTestFailed()) return;

        constexpr auto threshold = 2s;
        auto health = std::make_shared<app::services::ServiceLinkHealth>(
            app::services::ServiceLinkHealth::Sources{
                .payloads = link->get<ServicePayloads>(),
                .intake = link->get<app::services::ServiceRabbit>(),
                .terminals = link->get<ServiceTerminals>()},
            app::services::ServiceLinkHealth::Options{.threshold = threshold,
                                                      .pollInterval = 100ms});
        support::registry::ServiceRegistry::instance().registerSingleton(health);
        const auto mark = ui->view(QStringLiteral("shell/LinkStatusMark.qml"), {40, 40});
        QVERIFY(mark);
        QVERIFY(!mark->rootObject()->isVisible());

        pair();
        if (QTest::currentTestFailed()) return;
        auto rabbit = link->get<app::services::ServiceRabbit>();
        auto terminals = link->get<ServiceTerminals>();
        QTRY_VERIFY_WITH_TIMEOUT(rabbit->isConnected() && terminals->subscribedAt(), 20000);
        // Working for longer than the threshold: never down.
        QTest::qWait(std::chrono::milliseconds(threshold).count() + 500);  // no mark meanwhile
        QVERIFY(!health->isDown());
        QVERIFY(!mark->rootObject()->isVisible());
        QVERIFY(!ui::service::DialogStatus::statusMessage().contains("брокер"));

        QVERIFY2(!testsupport::runBrokerScript({"stop", folder}, environment).isNull(),
                 "spare node did not stop");
        QTRY_VERIFY_WITH_TIMEOUT(health->isDown(), 20000);
        const auto faults = health->health().faults();
        // The subscription is still valid on the POS side; only the broker is down.
        QCOMPARE(faults.size(), std::size_t(1));
        QCOMPARE(faults.front().part, app::services::LinkPart::Broker);
        QTRY_VERIFY(mark->rootObject()->isVisible());
        const QString status = ui::service::DialogStatus::statusMessage();
        QVERIFY2(status.contains("Нет связи с кассой") && status.contains("брокер"),
                 qPrintable(status));

        QVERIFY2(!testsupport::runBrokerScript({"start", folder}, environment).isNull(),
                 "spare node did not restart");
        QTRY_VERIFY_WITH_TIMEOUT(!health->isDown(), 60000);
        QTRY_VERIFY(!mark->rootObject()->isVisible());
        QVERIFY(!ui::service::DialogStatus::statusMessage().contains("брокер"));
        // Each change logged once.
        const std::string logs = link->logs->all();
        QCOMPARE(countOf(logs, "Link down: broker since "), 1);
        QCOMPARE(countOf(logs, "Link up again"), 1);
    }
};

QTEST_MAIN(PairingTest)
#include "pairingtest.moc"
