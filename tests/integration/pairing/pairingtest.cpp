// Pairing end to end: pos-sim serves the token, payloads and terminals services in the test
// process and publishes on the private broker; the connect dialog's model is driven with the
// simulator's pairing code offscreen. The pairing is stored, the status dialog opens, a context
// the simulated POS publishes reaches ServiceAppContext; the unlink then forgets the pairing and
// leaves the connect dialog that cannot be dismissed.

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include "LinkTestSupport.h"
#include "PosSimHarness.h"
#include "UiTestSupport.h"
#include "app/services/intake/IntakeSetup.h"
#include "app/services/intake/ServiceAppContext.h"
#include "app/services/link/ServiceAuth.h"
#include "app/services/link/ServicePayloads.h"
#include "app/services/link/ServiceTerminals.h"
#include "pos-sim/PosMessages.h"
#include "testsupport/Broker.h"
#include "ui/service/DialogConnect.h"
#include "ui/service/DialogConnectModel.h"
#include "ui/shell/DetachedTask.h"
#include "ui/widgets/WidgetAlertModel.h"

using namespace vitrel;
using namespace std::chrono_literals;
using app::services::ServiceAppContext;
using app::services::ServicePayloads;
using app::services::ServiceTerminals;
using ui::shell::ToolsNavigator;

namespace {

tools::possim::SimSettings simSettings() {
    tools::possim::SimSettings s = tests::simOnBroker(testsupport::brokerSettings());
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
        QTest::qWait(250);
        uitest::tap(uitest::findVisible(view->rootObject(), "primaryButton"));
    }

private Q_SLOTS:
    void init() {
        if (!testsupport::hasBroker())
            QSKIP("no test broker in the environment (run through ctest)");
        sim = std::make_unique<tests::PosSimHarness>(simSettings());
        QVERIFY2(!sim->error, qPrintable(sim->error.value_or(QString())));

        link = std::make_unique<linktest::LinkEnvironment>(sim->url(QString()).toStdString(), 10s);
        app::services::ServiceRabbitTimings fast;
        fast.setupDelay = 200ms;
        fast.attemptInterval = 200ms;
        fast.manager.reconnectDelay = 200ms;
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

    void cleanup() {
        view.reset();
        ui.reset();
        link.reset();
        sim.reset();
    }

    void pairReceiveAndUnlink() {
        // Unpaired: the dialog that cannot be dismissed, as the home screen opens it.
        ui::shell::startDetached(ui::service::DialogConnect::show(false), "connect");
        QTRY_COMPARE(navigator()->currentRouteName(), QString("connect"));
        auto* dialog = topModel<ui::service::DialogConnectModel>();
        QVERIFY(dialog);
        dialog->setCode("482916");
        dialog->submit();

        confirmTopAlert();
        QTRY_COMPARE_WITH_TIMEOUT(navigator()->routeNames(), QStringList({"home", "status"}), 20000);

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
        const auto body = tools::possim::contextTask(ownId, context,
                                                     QDateTime::currentDateTimeUtc().addSecs(60));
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
        QTest::qWait(250);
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
};

QTEST_MAIN(PairingTest)
#include "pairingtest.moc"
