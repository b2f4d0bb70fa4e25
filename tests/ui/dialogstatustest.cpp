// The status dialog, the unlink flow and the service entry offscreen: the texts naming the
// terminal and the restaurant, what a refused and an accepted unlink leave behind, and which
// dialog the service entry opens in which state.

#include <QTest>

#include "DialogTestSupport.h"
#include "app/models/backend/AuthData.h"
#include "app/models/backend/ConnectResponse.h"
#include "app/services/intake/ServiceAppContext.h"
#include "app/services/link/ServiceAuth.h"
#include "ui/service/DialogConnectModel.h"
#include "ui/service/DialogSettingsPinModel.h"
#include "ui/service/DialogStatus.h"
#include "ui/service/DialogTexts.h"
#include "ui/service/ServiceEntry.h"
#include "ui/shell/DetachedTask.h"
#include "ui/widgets/WidgetAlertModel.h"

using namespace vitrel;
using dialogtest::DialogFixture;
using ui::service::DialogStatus;
using ui::service::ServiceEntry;
using ui::shell::ToolsNavigator;
using ui::widgets::WidgetAlertModel;

// Drives the service dialogs through the navigator and checks what they leave in the services. A
// fresh DialogFixture for each test row holds the view, the navigator and the linked services that
// get reaches. A test starts a dialog as a task, waits for its route, presses a button or works on
// the top model, then compares the route stack and the stored state. In the unlink tests linkFully
// has to run before askForUnlink, because it fills the stores whose clearing or survival is
// checked afterwards.
class DialogStatusTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DialogFixture> f;

    template <class T>
    std::shared_ptr<T> get() const {
        return f->link->get<T>();
    }

    // Fills the pairing, the token, the terminal data and the order context, so that the unlink
    // tests can tell a cleared store from one that was empty from the start.
    void linkFully() {
        f->pair();
        get<app::services::ServiceAuth>()->setAuthData(
            app::models::AuthData::fromJson(dialogtest::fixture("auth_data")));
        get<app::services::ServiceTerminals>()->setData(
            app::models::ConnectResponse::fromJson(dialogtest::fixture("connect_response")));
        auto contexts = std::make_shared<app::services::ServiceAppContext>(
            vitrel::support::registry::locate<vitrel::support::events::ToolsEventBus>());
        support::registry::ServiceRegistry::instance().registerSingleton(contexts);
        // The context needs content here, otherwise the later check that it is gone would pass
        // without any clearing.
        contexts->setContextJson(dialogtest::Json{{"orderOpened", true}});
    }

    // Walks down from the last row and skips routes that are still closing, since those stay in
    // the model for a while. With home, a closing alert and connect it answers for connect.
    // Callers wait for the expected route first, so that false means a dialog that cannot be
    // cancelled and not an empty stack.
    bool topIsCancelable() const {
        const auto nav = f->navigator();
        for (int row = nav->rowCount() - 1; row >= 0; --row) {
            const QModelIndex index = nav->index(row);
            if (!nav->data(index, ToolsNavigator::ClosingRole).toBool())
                return nav->data(index, ToolsNavigator::CancelableRole).toBool();
        }
        return false;
    }

    // Opens the status dialog, presses its button and waits for the unlink confirmation.
    WidgetAlertModel* askForUnlink() {
        // Started detached, because the dialog's task stays open until a button is pressed, and
        // that press comes from this same function.
        ui::shell::startDetached(DialogStatus::show(), "test");
        // A timeout is reported as nullptr: QVERIFY expands to a plain return, which a function
        // with a result cannot use. The callers verify the pointer instead.
        if (!QTest::qWaitFor([&] { return uitest::findVisible(f->root(), "primaryButton"); }))
            return nullptr;
        uitest::waitForRoutes(f->root());
        uitest::tap(uitest::findVisible(f->root(), "primaryButton"));
        // The exact list matters: the status route must have left the stack. Both dialogs name
        // their button "primaryButton", so a later lookup could otherwise hit the wrong one.
        if (!QTest::qWaitFor([&] {
                return f->navigator()->routeNames() == QStringList({"home", "alert"});
            }))
            return nullptr;
        uitest::waitForRoutes(f->root());
        return f->topModel<WidgetAlertModel>();
    }

private Q_SLOTS:
    void init() { f = std::make_unique<DialogFixture>(); }
    void cleanup() { f.reset(); }

    void placesAreFilledInOrderAndTrimmed_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("filled");
        QTest::newRow("two places")
            << "№%s в %s" << QStringList{"t-1", "Пекарня"} << "№t-1 в Пекарня";
        // An inserted value is not searched again: "a%s" goes into the first place, its own "%s"
        // stays as text, and "b" goes into the second place of the original.
        QTest::newRow("value holding a place") << "%s и %s" << QStringList{"a%s", "b"} << "a%s и b";
        // Trimming touches just the ends: the leading blank and the one left before the empty
        // restaurant name go, while the line separator inside stays.
        QTest::newRow("empty values trimmed")
            << " Терминал №%s\u2028в ресторане %s" << QStringList{"", ""}
            << "Терминал №\u2028в ресторане";
        // A place without a value stays in the text as it is.
        QTest::newRow("fewer values") << "%s/%s" << QStringList{"x"} << "x/%s";
    }

    void placesAreFilledInOrderAndTrimmed() {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        QFETCH(QString, filled);
        QCOMPARE(ui::service::fillPlaces(text, values), filled);
    }

    void statusNamesTheTerminalAndTheRestaurant() {
        // Before pairing both names are empty, so the message is the bare text, trimmed at its
        // end.
        QCOMPARE(DialogStatus::statusMessage(), QString("Терминал №\u2028в ресторане"));
        f->pair();
        auto running = uitest::start(DialogStatus::show());
        QTRY_COMPARE(f->navigator()->currentRouteName(), QString("status"));
        QVERIFY(topIsCancelable());
        auto* status = f->topModel<WidgetAlertModel>();
        QVERIFY(status);
        QCOMPARE(status->titleText(), QString("ВЫ ПОДКЛЮЧЕНЫ\nК\u00a0ТЕРМИНАЛУ"));
        QCOMPARE(status->messageText(), QString("Терминал №t-1\u2028в ресторане Пекарня на углу"));
        QCOMPARE(status->buttonText(), QString("Отвязать терминал"));
        QVERIFY(!status->hasSecondaryButton());
        f->navigator()->back();
        // Waiting for the task's end comes before the route check: a task that had gone on to ask
        // about the unlink would still be running.
        QTRY_VERIFY(running->done);
        QCOMPARE(f->navigator()->routeNames(), QStringList({"home"}));  // no unlink asked
    }

    void refusedUnlinkLeavesThePairing() {
        linkFully();
        auto* confirm = askForUnlink();
        QVERIFY(confirm);
        QCOMPARE(confirm->messageText(),
                 QString("Вы хотите отключить терминал в ресторане Пекарня на углу"));
        uitest::tap(uitest::findVisible(f->root(), "secondaryButton"));
        QTRY_COMPARE(f->navigator()->routeNames(), QStringList({"home"}));
        QTest::qWait(100);  // nothing may be forgotten after the refusal
        // These are the same three stores that the accepted unlink is expected to empty.
        QVERIFY(get<app::services::ServicePayloads>()->data());
        QVERIFY(get<app::services::ServiceTerminals>()->data());
        QVERIFY(get<app::services::ServiceAppContext>()->context());
    }

    void acceptedUnlinkForgetsThePairingAndOpensTheConnectDialog() {
        linkFully();
        // Copied before the unlink, because the terminal data is gone by the time the id is
        // compared.
        const std::string ownId = get<app::services::ServiceTerminals>()->terminalId();
        QVERIFY(askForUnlink());
        uitest::tap(uitest::findVisible(f->root(), "primaryButton"));
        QTRY_COMPARE(f->navigator()->routeNames(), QStringList({"home", "connect"}));
        // After an unlink the connect dialog cannot be dismissed, whereas the same dialog opened
        // through the service entry can.
        QVERIFY(!topIsCancelable());
        QVERIFY(!get<app::services::ServicePayloads>()->data());
        QVERIFY(!get<app::services::ServiceTerminals>()->data());
        QVERIFY(!get<app::services::ServiceTerminals>()->isSubscriptionTimerActive());
        QVERIFY(!get<app::services::ServiceAppContext>()->context());
        // Kept: the token and the display's own id.
        QVERIFY(get<app::services::ServiceAuth>()->isContainsToken());
        QCOMPARE(get<app::services::ServiceTerminals>()->terminalId(), ownId);
        // The stored pairing is gone too, as after a restart.
        QVERIFY(!f->link->storage->getStringNullable(app::services::ServicePayloads::kKeyPayload));
    }

    void serviceEntryOpensTheRightDialog_data() {
        QTest::addColumn<QString>("pin");  // configured settings PIN; "-": no configuration
        QTest::addColumn<bool>("paired");
        QTest::addColumn<QString>("answer");  // what the PIN dialog gets: a PIN or "beside"
        QTest::addColumn<bool>("panelGone");
        QTest::addColumn<QString>("opened");  // the route after the entry; empty: none
        // An empty PIN is still a configuration: the entry skips the PIN dialog. In the "-" row
        // nothing is configured, and the PIN is asked for all the same.
        QTest::newRow("empty PIN, unpaired") << "" << false << "" << false << "connect";
        QTest::newRow("right PIN, paired") << "4321" << true << "4321" << false << "status";
        QTest::newRow("default PIN, unpaired") << "-" << false << "9731" << false << "connect";
        QTest::newRow("PIN dialog closed beside") << "4321" << true << "beside" << false << "";
        // The PIN is right here, yet nothing may open, because the panel that asked no longer
        // exists.
        QTest::newRow("panel gone meanwhile") << "4321" << true << "4321" << true << "";
    }

    void serviceEntryOpensTheRightDialog() {
        QFETCH(QString, pin);
        QFETCH(bool, paired);
        QFETCH(QString, answer);
        QFETCH(bool, panelGone);
        QFETCH(QString, opened);
        if (pin != "-") {
            auto reply = dialogtest::fixture("connect_response");
            reply["config"]["data"]["settings_pin"] = pin.toStdString();
            get<app::services::ServiceTerminals>()->setData(
                app::models::ConnectResponse::fromJson(reply));
        }
        if (paired) f->pair();
        // Owned by the test so that a row can destroy it while the entry is waiting for the PIN.
        auto panel = std::make_unique<QObject>();
        auto running = uitest::start(ServiceEntry::open(panel.get()));

        if (!answer.isEmpty()) {
            QTRY_COMPARE(f->navigator()->currentRouteName(), QString("settings_pin"));
            // Destroyed before the PIN is submitted, so the entry finds the panel gone when it
            // continues.
            if (panelGone) panel.reset();
            if (answer == "beside") {
                uitest::waitForRoutes(f->root());
                // A point near the view's corner lies beside the dialog and closes it without an
                // answer.
                uitest::tapAt(f->view.get(), {10, 10});
            } else {
                auto* pinModel = f->topModel<ui::service::DialogSettingsPinModel>();
                QVERIFY(pinModel);
                pinModel->edit(answer);
                pinModel->submit();
            }
        }
        if (opened.isEmpty()) {
            QTRY_VERIFY(running->done);
            QCOMPARE(f->navigator()->routeNames(), QStringList({"home"}));
            return;
        }
        // The PIN route must be gone as well: the opened dialog lies directly on home.
        QTRY_COMPARE(f->navigator()->routeNames(), QStringList({"home", opened}));
        QVERIFY(topIsCancelable());
        QVERIFY(!running->done);  // the entry ends when that dialog closes
        f->navigator()->back();
        QTRY_VERIFY(running->done);
    }
};

QTEST_MAIN(DialogStatusTest)
#include "dialogstatustest.moc"
#include "support/events/ToolsEventBus.h"
#include "support/registry/ServiceRegistry.h"
