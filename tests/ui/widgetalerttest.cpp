// The dialog frame and the standard alert, offscreen in the main navigator's view: how each way
// out closes it, what a dialog that is not cancelable refuses, what the card shows per preset,
// and screenshots of the dialogs in every preset and theme at both design sizes.

#include <QTest>

#include "UiTestSupport.h"
#include "ui/service/DialogConnect.h"
#include "ui/widgets/WidgetAlertModel.h"

using namespace vitrel;
using support::logging::Level;
using ui::widgets::WidgetAlertModel;

namespace {

// The base the tests vary. The button's result is the text "true", so it can be told from the
// boolean true that other ways out give.
WidgetAlertModel::Options confirmation() {
    WidgetAlertModel::Options o;
    o.title = QStringLiteral("Отвязать дисплей?");
    o.message = QStringLiteral("Дисплей перестанет показывать заказы этого терминала.");
    o.buttonText = QStringLiteral("Отвязать");
    o.secondaryButtonText = QStringLiteral("Отмена");
    o.onButtonTapResult = QStringLiteral("true");
    return o;
}

}  // namespace

class WidgetAlertTest : public QObject {
    Q_OBJECT

    std::unique_ptr<uitest::UiEnvironment> env;
    std::unique_ptr<uitest::LogLines> logs;
    // Empty until openView(); root() may be called only after that. The logging tests need no
    // view.
    std::unique_ptr<QQuickView> view;

    QQuickItem* root() const { return view->rootObject(); }

    // Called after setDesign() where a test picks a preset, so the view is loaded in that design.
    void openView(QSize size = {1024, 768}) {
        view = env->view(QStringLiteral("shell/NavigatorView.qml"), size);
        QVERIFY(view);
    }

    // Opens the alert and returns its pending result once the button is visible. The options are
    // taken by value, so the test keeps its own copy.
    template <class T>
    std::shared_ptr<uitest::Running<QVariant>> showAlert(T options, bool cancelable) {
        auto running = uitest::start(WidgetAlertModel::show(std::move(options), cancelable));
        // QTRY_VERIFY leaves its function with a plain return, which a function that returns a
        // value doesn't allow, so it sits in a lambda. A timeout is recorded as a failure, but
        // only the lambda is left.
        [&] { QTRY_VERIFY(uitest::findVisible(root(), "primaryButton")); }();
        uitest::waitForRoutes(root());
        return running;
    }

private Q_SLOTS:
    void init() {
        env = std::make_unique<uitest::UiEnvironment>();
        logs = std::make_unique<uitest::LogLines>();
    }
    // The view goes first, while the environment whose navigator it shows still stands.
    void cleanup() {
        view.reset();
        logs.reset();
        env.reset();
    }

    // Every alert logs its creation, by its kind: only an error alert is an error line.
    void creationIsLoggedByKind_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("withMessage");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<bool>("withSecondButton");
        QTest::addColumn<QString>("line");
        // The level travels through the table as an int and is cast back for the check.
        QTest::addColumn<int>("level");
        // An empty title is logged as null, just like a message that was never set.
        QTest::newRow("error, empty title, no message")
            << "" << false << true << false
            << "WidgetAlert: Создано окно ошибки. title[null] message[null] debugMessage[boom]"
            << int(Level::Error);
        QTest::newRow("error, title and message")
            << "Заголовок" << true << true << false
            << "WidgetAlert: Создано окно ошибки. title[Заголовок] message[Текст] "
               "debugMessage[boom]"
            << int(Level::Error);
        // The second button alone makes it a confirmation; isError is false, so the line is at
        // Info.
        QTest::newRow("confirmation")
            << "Отвязать?" << false << false << true
            << "WidgetAlert: Создано окно подтверждения. title[Отвязать?] message[null] "
               "debugMessage[boom]"
            << int(Level::Info);
        // Neither an error nor a second button: a plain message, also at Info.
        QTest::newRow("success message")
            << "Подключено" << true << false << false
            << "WidgetAlert: Создано окно сообщения. title[Подключено] message[Текст] "
               "debugMessage[boom]"
            << int(Level::Info);
    }

    void creationIsLoggedByKind() {
        QFETCH(QString, title);
        QFETCH(bool, withMessage);
        QFETCH(bool, isError);
        QFETCH(bool, withSecondButton);
        QFETCH(QString, line);
        QFETCH(int, level);
        WidgetAlertModel::Options o;
        o.title = title;
        if (withMessage) o.message = QStringLiteral("Текст");
        if (withSecondButton) o.secondaryButtonText = QStringLiteral("Нет");
        o.isError = isError;
        o.debugMessage = QStringLiteral("boom");
        // Constructing the model is enough to write the line; no dialog is opened.
        WidgetAlertModel model(o);
        // The first count covers all levels, the second only the expected one. Both being 1 means
        // a single line exists and it has the right level.
        QCOMPARE(logs->matching(line.toStdString()).size(), 1u);
        QCOMPARE(logs->matching(line.toStdString(), Level(level)).size(), 1u);
        // No button text was set, so this is the model's default.
        QCOMPARE(model.buttonText(), QString("Понятно"));
        QCOMPARE(model.hasMessage(), withMessage);
    }

    void primaryButtonClosesWithItsValueThenRunsTheAction() {
        openView();
        // -1 means that the action never ran. Inside the action the depth must be 0 already, so an
        // action that opens another dialog finds the old one closed.
        int depthAtAction = -1;
        auto options = confirmation();
        options.onButtonTap = [&] { depthAtAction = env->navigator()->depth(); };
        auto result = showAlert(options, true);
        uitest::tap(uitest::findVisible(root(), "primaryButton"));
        QTRY_VERIFY(result->done);
        // The type is checked as well as the text, because a boolean true would also read as
        // "true".
        QCOMPARE(result->value->typeId(), QMetaType::QString);
        QCOMPARE(result->value->toString(), QString("true"));
        QCOMPARE(depthAtAction, 0);  // the dialog was closed first
    }

    // An alert that must not wait for somebody (the link check's repeat) taps its own button,
    // once, and closes like a tap would.
    void primaryButtonTapsItselfWhenAsked() {
        openView();
        int actions = 0;
        auto options = confirmation();
        // Without a second button and not cancelable, the alert can be closed only by its primary
        // button or by the timer.
        options.secondaryButtonText.reset();
        options.onButtonTap = [&] { ++actions; };
        options.tapPrimaryAfter = std::chrono::milliseconds(300);
        auto result = showAlert(options, false);
        // Still open right after it was shown: the 300 ms must pass first.
        QVERIFY(!result->done);
        QTRY_VERIFY(result->done);
        QCOMPARE(result->value->toString(), QString("true"));
        // The action ran by the timer's tap exactly once, and the result is the same as for a tap
        // by hand.
        QCOMPARE(actions, 1);
        QCOMPARE(logs->matching("alert repeats by itself").size(), 1u);
    }

    // The second button and the back action give an invalid value, while a tap beside the card and
    // the close icon give the boolean true. A caller can thus tell a refusal from a plain
    // dismissal.
    void otherWaysOutGiveOtherValues_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("second button") << "secondary" << QVariant();
        QTest::newRow("tap beside the card") << "barrier" << QVariant(true);
        QTest::newRow("close icon") << "closeIcon" << QVariant(true);
        QTest::newRow("back action") << "back" << QVariant();
    }

    void otherWaysOutGiveOtherValues() {
        QFETCH(QString, way);
        QFETCH(QVariant, expected);
        openView();
        bool actionRan = false;
        auto options = confirmation();
        // onButtonTap belongs to the primary button; none of these ways may run it.
        options.onButtonTap = [&] { actionRan = true; };
        auto result = showAlert(options, true);
        if (way == "secondary") {
            uitest::tap(uitest::findVisible(root(), "secondaryButton"));
        } else if (way == "barrier") {
            // A point near the corner of the 1024 x 768 view, well away from the card in the
            // middle.
            uitest::tapAt(view.get(), {10, 10});
        } else if (way == "closeIcon") {
            uitest::tap(uitest::findVisible(root(), "closeIcon"));
        } else {
            env->navigator()->back();
        }
        QTRY_VERIFY(result->done);
        QCOMPARE(*result->value, expected);
        QCOMPARE(result->value->typeId(), expected.typeId());  // true, not the text "true"
        QVERIFY(!actionRan);
    }

    void dialogThatIsNotCancelableOnlyClosesByItsButton() {
        openView();
        auto options = confirmation();
        options.secondaryButtonText.reset();
        auto result = showAlert(options, false);
        // The card must not offer a way out that the dialog would refuse.
        QVERIFY(!uitest::findVisible(root(), "closeIcon"));
        uitest::tapAt(view.get(), {10, 10});
        env->navigator()->back();
        QTest::qWait(300);  // nothing may close it: longer than the 200 ms exit
        QVERIFY(!result->done);
        QCOMPARE(env->navigator()->currentRouteName(), QString("alert"));
        // The refused attempts must leave the dialog working: its own button still closes it.
        uitest::tap(uitest::findVisible(root(), "primaryButton"));
        QTRY_VERIFY(result->done);
    }

    // "labelBelow" serves two checks, as basic differs from the other presets in both the label's
    // place and the second button's border.
    void errorLabelAndSecondButtonFollowThePreset_data() {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("labelBelow");
        QTest::newRow("basic") << "basic" << true;
        QTest::newRow("classic") << "classic" << false;
        QTest::newRow("modern") << "modern" << false;
    }

    void errorLabelAndSecondButtonFollowThePreset() {
        QFETCH(QString, preset);
        QFETCH(bool, labelBelow);
        // An empty theme name leaves the theme at its default; only the preset matters here.
        env->setDesign(preset, "");
        openView();
        auto options = confirmation();
        options.isError = true;
        showAlert(options, true);
        auto* label = uitest::findVisible(root(), "errorLabel");
        auto* title = uitest::findVisible(root(), "title");
        QVERIFY(label && title);
        // Label and title may have different parents, so both are mapped to the scene before they
        // are compared. A larger y is lower on the screen.
        const qreal labelY = label->mapToScene({0, 0}).y();
        const qreal titleY = title->mapToScene({0, 0}).y();
        QCOMPARE(labelY > titleY, labelBelow);
        auto* secondary = uitest::findVisible(root(), "secondaryButton");
        QVERIFY(secondary);
        // isValid() tells whether the button's inner item has such a property at all, whatever its
        // colour; only basic is expected to have it.
        QCOMPARE(secondary->childItems().first()->property("borderColor").isValid(), labelBelow);
    }

    void screenshotsOfTheDialogs_data() { uitest::addLookRows(); }

    void screenshotsOfTheDialogs() {
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        QFETCH(QSize, size);
        env->setDesign(preset, theme);
        openView(size);
        // Makes each file name unique per row, for example "alert-modern-dark-1024x768".
        const QString suffix = preset + "-" + theme + "-" + QString::number(size.width()) + "x" +
                               QString::number(size.height());

        auto options = confirmation();
        options.isError = true;
        options.title = QStringLiteral("Что-то пошло не так");
        options.message = QStringLiteral("Сервер не ответил. Проверьте подключение и повторите.");
        options.buttonText = QStringLiteral("Повторить");
        auto alert = showAlert(options, true);
        uitest::screenshot(view.get(), "alert-" + suffix);
        env->navigator()->back();
        QTRY_VERIFY(alert->done);
        // A closed route keeps its row until its exit transition ends. Waiting for 0 rows keeps
        // the fading alert out of the next picture.
        QTRY_COMPARE(env->navigator()->rowCount(), 0);

        // This dialog is left open at the end; cleanup() takes it down with the view.
        auto connect = uitest::start(ui::service::DialogConnect::show(false));
        QTRY_VERIFY(uitest::findVisible(root(), "codeField"));
        uitest::waitForRoutes(root());
        uitest::screenshot(view.get(), "connect-" + suffix);
    }
};

QTEST_MAIN(WidgetAlertTest)
#include "widgetalerttest.moc"
