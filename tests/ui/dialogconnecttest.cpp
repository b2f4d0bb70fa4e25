// The connect dialog against a fake backend, offscreen in the main navigator's view: the code
// field's focus and the button's rule, the wrong-code flag, the confirmation, what is stored
// when, the ways the flow ends early (token failure, cancelled overlays, failing registration,
// a broker that is away) with the alerts they show, the retry of a stored pairing, and the
// dismissal rules of a dialog that is not cancelable.

#include <QTest>

#include "DialogTestSupport.h"
#include "app/branding/text/AppTranslates.h"
#include "app/branding/text/TranslationLookup.h"
#include "app/services/intake/QueueListener.h"
#include "app/services/link/ServiceAuth.h"
#include "support/amqp/AmqpError.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/service/DialogConnect.h"
#include "ui/service/DialogConnectModel.h"
#include "ui/widgets/WidgetAlertModel.h"

using namespace vitrel;
using app::branding::AppTranslates;
using dialogtest::DialogFixture;
using ui::service::DialogConnect;
using ui::service::DialogConnectModel;
using ui::widgets::WidgetAlertModel;

namespace {

QString translated(AppTranslates key) {
    return QString::fromStdString(app::branding::toString(key));
}

// The queue listener of a broker that is away the first time and back the next.
struct FailingListener : app::services::QueueListener {
    int starts = 0;
    QCoro::Task<> startListen(app::models::RabbitMQConfig) override {
        if (++starts == 1)
            throw support::amqp::AmqpException(support::amqp::AmqpError(
                support::amqp::AmqpErrorKind::ConnectionFailed,
                "Could not connect to 127.0.0.1:9 after 5 attempts (connection refused)"));
        co_return;
    }
};

}  // namespace

class DialogConnectTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DialogFixture> f;

    std::shared_ptr<uitest::Running<bool>> openConnect(bool cancelable) {
        auto running = uitest::start(DialogConnect::show(cancelable));
        [&] { QTRY_VERIFY(uitest::findVisible(f->root(), "codeField")); }();
        uitest::waitForRoutes(f->root());
        return running;
    }

    DialogConnectModel* model() const { return f->topModel<DialogConnectModel>(); }
    bool paired() const {
        return f->link->get<app::services::ServicePayloads>()->data().has_value();
    }

    // Submits the known code and waits for the confirmation.
    WidgetAlertModel* submitUntilConfirmation() {
        auto* dialog = model();
        if (!dialog) return nullptr;
        dialog->setCode(dialogtest::kKnownCode);
        dialog->submit();
        if (!QTest::qWaitFor([&] { return f->navigator()->currentRouteName() == "alert"; }, 5000))
            return nullptr;
        return f->topModel<WidgetAlertModel>();
    }

    // The flow goes on to subscribe after the status screen is shown; a test that got that far
    // lets it finish, or its failure would land as an alert in the next test's window.
    void waitForTheSubscription() {
        QTRY_VERIFY(f->link->get<app::services::ServiceTerminals>()->subscribedAt());
    }

private Q_SLOTS:
    void init() { f = std::make_unique<DialogFixture>(); }
    void cleanup() { f.reset(); }

    void codeFieldHasTheFocusAndTheButtonNeedsText() {
        openConnect(false);
        auto* input = uitest::find(uitest::findVisible(f->root(), "codeField"), "input");
        QVERIFY(input);
        QTRY_VERIFY(input->hasActiveFocus());
        auto* button = uitest::findVisible(f->root(), "acceptButton");
        QVERIFY(!button->isEnabled());
        uitest::tap(button);  // empty: nothing happens
        QTest::qWait(200);    // no request may start
        QVERIFY(!model()->running());
        QVERIFY(f->backend.server.requests.empty());

        // A scanner types without a tap.
        dialogtest::typeText(f->view.get(), "AB12");
        QCOMPARE(model()->code(), QString("AB12"));
        QVERIFY(button->isEnabled());
        for (int i = 0; i < 4; ++i) QTest::keyClick(f->view.get(), Qt::Key_Backspace);
        QCOMPARE(model()->code(), QString());
        QVERIFY(!button->isEnabled());
    }

    void dismissalFollowsTheCancelableFlag_data() {
        QTest::addColumn<bool>("cancelable");
        QTest::newRow("cancelable") << true;
        QTest::newRow("not cancelable") << false;
    }

    void dismissalFollowsTheCancelableFlag() {
        QFETCH(bool, cancelable);
        auto running = openConnect(cancelable);
        QCOMPARE(uitest::findVisible(f->root(), "closeIcon") != nullptr, cancelable);
        f->navigator()->back();
        if (cancelable) {
            QTRY_VERIFY(running->done);
            return;
        }
        uitest::tapAt(f->view.get(), {10, 10});
        QTest::qWait(300);  // neither may close it: longer than the 200 ms exit
        QVERIFY(!running->done);
        QCOMPARE(f->navigator()->currentRouteName(), QString("connect"));
    }

    void wrongCodeShowsTheErrorUntilTheTextChanges() {
        openConnect(false);
        auto* dialog = model();
        QSignalSpy flag(dialog, &DialogConnectModel::wrongCodeChanged);
        dialogtest::typeText(f->view.get(), "nope");
        uitest::tap(uitest::findVisible(f->root(), "acceptButton"));
        QTRY_VERIFY(dialog->wrongCode());
        QTRY_VERIFY(!dialog->running());
        auto* field = uitest::findVisible(f->root(), "codeField");
        QVERIFY(field->property("error").toBool());
        QCOMPARE(field->property("labelText").toString(), QString("Неверный код"));
        QVERIFY(field->property("labelShown").toBool());
        QCOMPARE(f->navigator()->routeNames(), QStringList({"home", "connect"}));  // no alert
        QCOMPARE(f->backend.count("payload"), 1u);

        // The field has the keyboard again: the next scan lands in it without a tap.
        QTRY_VERIFY(uitest::find(field, "input")->hasActiveFocus());
        QTest::keyClick(f->view.get(), Qt::Key_End);
        dialogtest::typeText(f->view.get(), "1");
        QCOMPARE(dialog->code(), QString("nope1"));
        QVERIFY(!dialog->wrongCode());
        QVERIFY(!field->property("labelShown").toBool());
        QCOMPARE(flag.count(), 2);
        QVERIFY(!paired());
    }

    // A scanner's code with blanks around it and Enter at its end looks the code up as it is
    // meant; blanks alone do not enable the button.
    void scannedCodeIsTrimmedAndEnterSubmits() {
        openConnect(false);
        auto* dialog = model();
        QVERIFY(dialog);
        auto* button = uitest::findVisible(f->root(), "acceptButton");
        dialogtest::typeText(f->view.get(), "   ");
        QVERIFY(!dialog->canSubmit());
        QVERIFY(!button->isEnabled());
        QTest::keyClick(f->view.get(), Qt::Key_Return);
        QTest::qWait(200);  // no look-up may go out
        QCOMPARE(f->backend.count("payload"), 0u);

        dialogtest::typeText(f->view.get(), QString(dialogtest::kKnownCode) + " ");
        QVERIFY(button->isEnabled());
        QTest::keyClick(f->view.get(), Qt::Key_Return);
        QTRY_COMPARE(f->navigator()->currentRouteName(), QString("alert"));
        QCOMPARE(f->backend.count("payload"), 1u);
        QVERIFY(!dialog->wrongCode());
        for (const auto& r : f->backend.server.requests) {
            if (dialogtest::Backend::kindOf(r.path) == "payload")
                QCOMPARE(r.path, QByteArray("/api/v1/payload/") + dialogtest::kKnownCode);
        }
    }

    void confirmedCodeIsStoredRegisteredAndShowsTheStatus() {
        f->backend.replies["tasks"] = {200, 1500};  // the subscription is still running later
        openConnect(false);
        auto* confirm = submitUntilConfirmation();
        QVERIFY(confirm);
        QCOMPARE(f->backend.count("token"), 1u);  // no token was held
        QCOMPARE(confirm->messageText(),
                 QString("Вы хотите подключить терминал в\u00a0ресторане Пекарня на углу?"));
        QCOMPARE(confirm->buttonText(), QString("Да, подключить"));
        QCOMPARE(confirm->secondaryButtonText(), QString("Отмена"));
        QVERIFY(!paired());

        uitest::tap(uitest::findVisible(f->root(), "primaryButton"));
        QTRY_COMPARE(f->navigator()->routeNames(), QStringList({"home", "status"}));
        QVERIFY(paired());
        QCOMPARE(f->backend.count("connect"), 1u);
        QVERIFY(f->link->get<app::services::ServiceTerminals>()->data().has_value());
        QTRY_COMPARE(f->backend.count("tasks"), 1u);
        QVERIFY(!f->link->get<app::services::ServiceTerminals>()->subscribedAt());  // not yet
        QTRY_VERIFY(f->link->get<app::services::ServiceTerminals>()->subscribedAt());
        QCOMPARE(f->navigator()->currentRouteName(), QString("status"));
    }

    void refusedConfirmationStoresNothing_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("cancel button") << "secondaryButton";
        QTest::newRow("tap beside the card") << "barrier";
    }

    void refusedConfirmationStoresNothing() {
        QFETCH(QString, way);
        openConnect(false);
        auto* dialog = model();
        QVERIFY(submitUntilConfirmation());
        uitest::waitForRoutes(f->root());
        if (way == "barrier") {
            uitest::tapAt(f->view.get(), {10, 10});
        } else {
            uitest::tap(uitest::findVisible(f->root(), way));
        }
        QTRY_VERIFY(!dialog->running());
        QCOMPARE(f->navigator()->routeNames(), QStringList({"home", "connect"}));
        QCOMPARE(dialog->code(), QString(dialogtest::kKnownCode));
        QVERIFY(!paired());
        QCOMPARE(f->backend.count("connect"), 0u);
    }

    // A failed registration request is shown by the pipeline; the pairing stays stored, and
    // pressing again registers it without looking the code up (it may have expired).
    void failingRegistrationKeepsThePayloadAndTheDialog() {
        f->backend.replies["connect"] = {500, 0};
        openConnect(false);
        auto* dialog = model();
        auto* confirm = submitUntilConfirmation();
        QVERIFY(confirm);
        confirm->tapPrimary();
        QTRY_VERIFY(!dialog->running());
        QVERIFY(paired());
        // The pipeline's alert over the dialog, and the error logged as unhandled.
        QCOMPARE(f->navigator()->routeNames(), QStringList({"home", "connect", "alert"}));
        QCOMPARE(f->link->logs->matching("Unhandled error").size(), 1u);
        QCOMPARE(f->backend.count("tasks"), 0u);

        f->navigator()->back();
        f->backend.replies["connect"] = {200, 0};
        dialog->submit();
        QTRY_COMPARE(f->navigator()->routeNames(), QStringList({"home", "status"}));
        QCOMPARE(f->backend.count("payload"), 1u);
        QCOMPARE(f->backend.count("connect"), 2u);
        waitForTheSubscription();
    }

    // The broker cannot be reached after a successful registration: the connection alert says
    // so (the pipeline has nothing to show), and the retry needs neither the code's look-up
    // nor the confirmation again. Another code is looked up as usual.
    void unreachableBrokerShowsTheConnectionAlertAndTheRetryRegisters() {
        auto listener = std::make_shared<FailingListener>();
        support::registry::ServiceRegistry::instance()
            .registerSingleton<app::services::QueueListener>(listener);
        openConnect(false);
        auto* dialog = model();
        auto* confirm = submitUntilConfirmation();
        QVERIFY(confirm);
        confirm->tapPrimary();
        QTRY_COMPARE(f->navigator()->routeNames(), QStringList({"home", "connect", "alert"}));
        auto* alert = f->topModel<WidgetAlertModel>();
        QVERIFY(alert && alert->isError());
        QCOMPARE(alert->titleText().toLower(),
                 translated(AppTranslates::errorConnection).toLower());
        QVERIFY(paired());
        QCOMPARE(listener->starts, 1);
        QCOMPARE(f->link->logs->matching("Unhandled error").size(), 1u);

        // Another code than the stored pairing's is looked up.
        alert->tapPrimary();
        QTRY_VERIFY(!dialog->running());
        dialog->setCode("OTHER1");
        dialog->submit();
        QTRY_VERIFY(dialog->wrongCode());
        QTRY_VERIFY(!dialog->running());
        QCOMPARE(f->backend.count("payload"), 2u);

        // The same code again: straight to the registration.
        dialog->setCode(dialogtest::kKnownCode);
        dialog->submit();
        QTRY_COMPARE(f->navigator()->routeNames(), QStringList({"home", "status"}));
        QCOMPARE(f->backend.count("payload"), 2u);
        QCOMPARE(f->backend.count("connect"), 2u);
        QCOMPARE(listener->starts, 2);
        waitForTheSubscription();
    }

    // The token step runs without the pipeline's alerts: the dialog shows the connection
    // alert when the token endpoint cannot be reached, the unknown error alert otherwise.
    void tokenFailureShowsTheErrorAlert_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("title");
        QTest::newRow("no answer") << 0 << int(AppTranslates::errorConnection);
        QTest::newRow("error status") << 500 << int(AppTranslates::errorUnknown);
    }
    void tokenFailureShowsTheErrorAlert() {
        QFETCH(int, status);
        QFETCH(int, title);
        f->backend.replies["token"] = {status, 0};
        openConnect(false);
        auto* dialog = model();
        QVERIFY(dialog);
        dialog->setCode(dialogtest::kKnownCode);
        dialog->submit();
        QTRY_COMPARE(f->navigator()->routeNames(), QStringList({"home", "connect", "alert"}));
        auto* alert = f->topModel<WidgetAlertModel>();
        QVERIFY(alert && alert->isError());
        QCOMPARE(alert->titleText().toLower(), translated(AppTranslates(title)).toLower());
        QCOMPARE(f->link->logs->matching("Failed get new token").size(), 1u);
        QVERIFY(!f->link->reporter->all.empty());
        QCOMPARE(f->backend.count("payload"), 0u);
        alert->tapPrimary();
        QTRY_VERIFY(!dialog->running());
        QCOMPARE(f->navigator()->routeNames(), QStringList({"home", "connect"}));
    }

    void secondPressWhileRunningHasNoEffect() {
        f->backend.replies["token"] = {200, 800};
        openConnect(false);
        dialogtest::typeText(f->view.get(), dialogtest::kKnownCode);
        auto* button = uitest::findVisible(f->root(), "acceptButton");
        uitest::tap(button);
        QTRY_VERIFY(button->property("busy").toBool());
        uitest::tap(button);
        model()->submit();
        QTRY_COMPARE(f->navigator()->currentRouteName(), QString("alert"));
        QCOMPARE(f->backend.count("token"), 1u);
        QCOMPARE(f->backend.count("payload"), 1u);
        QVERIFY(button->property("busy").toBool());  // until the flow ends
        f->navigator()->back();
        QTRY_VERIFY(!button->property("busy").toBool());
    }

    // A cancelled overlay ends the waiting flow at once and leaves the dialog open.
    void cancelledOverlayEndsTheFlow_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("token") << "token";
        QTest::newRow("payload") << "payload";
        QTest::newRow("connect") << "connect";
    }

    void cancelledOverlayEndsTheFlow() {
        QFETCH(QString, step);
        f->backend.replies[step.toStdString()] = {200, 3000};
        if (step != "token")
            f->link->get<app::services::ServiceAuth>()->setAuthData(
                app::models::AuthData::fromJson(dialogtest::fixture("auth_data")));
        openConnect(false);
        auto* dialog = model();
        QVERIFY(dialog);
        dialog->setCode(dialogtest::kKnownCode);
        dialog->submit();
        if (step == "connect") {
            QTRY_COMPARE(f->navigator()->currentRouteName(), QString("alert"));
            f->topModel<WidgetAlertModel>()->tapPrimary();  // the frame closes it
        }
        QTRY_COMPARE(f->backend.count(step.toStdString()), 1u);
        f->link->progress->userCancels();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->running(), 1000);
        QCOMPARE(f->navigator()->routeNames(), QStringList({"home", "connect"}));
        QVERIFY(f->link->logs->matching("Failed get new token").empty());
    }
};

QTEST_MAIN(DialogConnectTest)
#include "dialogconnecttest.moc"
