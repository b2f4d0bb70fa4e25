// Pictures of the staff dialogs for people to look at: connect (plain and with the wrong-code
// error), settings PIN (empty and with the error), status and the unlink confirmation, in every
// preset and colour theme at both design sizes, under <build>/screenshots/ui.

#include <QTest>

#include "DialogTestSupport.h"
#include "ui/service/DialogConnect.h"
#include "ui/service/DialogConnectModel.h"
#include "ui/service/DialogSettingsPin.h"
#include "ui/service/DialogSettingsPinModel.h"
#include "ui/service/DialogStatus.h"
#include "ui/shell/DetachedTask.h"
#include "ui/widgets/WidgetAlertModel.h"

using namespace vitrel;
using dialogtest::DialogFixture;

// Each data row is one look: a fresh fixture walks through the dialogs in turn, emptying the
// navigator between them. The checks only wait for a state worth a picture; nobody compares the
// images here.
class DialogScreenshotsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DialogFixture> f;
    // Keeps the rows' pictures apart, so it must be set before the first shoot().
    QString suffix;

    // Waits out route transitions and lets the view settle, so no half-finished animation is
    // caught; "pin" is saved as "dialog-pin-" plus the suffix.
    void shoot(const QString& name) {
        uitest::waitForRoutes(f->root());
        uitest::settle(f->view.get());
        uitest::screenshot(f->view.get(), "dialog-" + name + "-" + suffix);
    }

    // Waits until only the bottom route is left, so the next lookup cannot meet the dialog that is
    // closing.
    void closeAll() {
        f->navigator()->clearBackStack();
        QTRY_COMPARE(f->navigator()->rowCount(), 1);
    }

private Q_SLOTS:
    void cleanup() { f.reset(); }

    void dialogs_data() { uitest::addLookRows(); }

    void dialogs() {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        QFETCH(QSize, size);
        // Built here and not in an init(), because the window size comes from the data row.
        f = std::make_unique<DialogFixture>(size);
        QVERIFY(f->view);
        f->ui->setDesign(preset, theme);
        suffix = uitest::lookName(preset, theme, size);

        ui::shell::startDetached(ui::service::DialogConnect::show(false), "connect");
        QTRY_VERIFY(uitest::findVisible(f->root(), "codeField"));
        shoot("connect");
        auto* connect = f->topModel<ui::service::DialogConnectModel>();
        dialogtest::typeText(f->view.get(), "A1B2C3");
        connect->submit();
        // The refusal arrives only after the backend's answer.
        QTRY_VERIFY(connect->wrongCode());
        shoot("connect-wrong-code");
        closeAll();

        f->pair();
        // The wrapper drops the dialog's result to give a plain Task<>. The task is a parameter,
        // not a capture: the coroutine frame keeps it after the lambda is gone.
        ui::shell::startDetached([](auto pin) -> QCoro::Task<> { co_await std::move(pin); }(
                                                  ui::service::DialogSettingsPin::show()),
                                 "pin");
        // Plain find(), as the input has zero opacity.
        QTRY_VERIFY(uitest::find(f->root(), "code_input"));
        shoot("pin");
        dialogtest::typeText(f->view.get(), "12");
        f->topModel<ui::service::DialogSettingsPinModel>()->submit();
        shoot("pin-error");
        closeAll();

        ui::shell::startDetached(ui::service::DialogStatus::show(), "status");
        QTRY_COMPARE(f->navigator()->currentRouteName(), QString("status"));
        shoot("status");
        // The status dialog's primary button opens the unlink confirmation, which stays unanswered
        // until closeAll().
        f->topModel<ui::widgets::WidgetAlertModel>()->tapPrimary();
        QTRY_COMPARE(f->navigator()->currentRouteName(), QString("alert"));
        shoot("unlink");
        closeAll();
    }
};

QTEST_MAIN(DialogScreenshotsTest)
#include "dialogscreenshotstest.moc"
