// The settings PIN dialog offscreen: what the hidden input accepts through its mask (as many
// digits as the configured PIN has), the cells (dots) and bars, the PIN check and its error
// text, the pause after wrong PINs in a row, the focus of the hidden input and the lifecycle
// rules that give it back.

#include <QTest>

#include "DialogTestSupport.h"
#include "app/models/backend/ConnectResponse.h"
#include "ui/service/DialogSettingsPin.h"
#include "ui/service/DialogSettingsPinModel.h"
#include "ui/service/SettingsPinLockout.h"

using namespace vitrel;
using dialogtest::DialogFixture;
using ui::service::DialogSettingsPin;
using ui::service::DialogSettingsPinModel;
using ui::service::SettingsPinLockout;

Q_DECLARE_METATYPE(QList<Qt::ApplicationState>)

class DialogSettingsPinTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DialogFixture> f;

    std::shared_ptr<uitest::Running<QVariant>> openPin() {
        auto running = uitest::start(DialogSettingsPin::show());
        [&] { QTRY_VERIFY(uitest::find(f->root(), "code_input")); }();
        uitest::waitForRoutes(f->root());
        return running;
    }
    DialogSettingsPinModel* model() const { return f->topModel<DialogSettingsPinModel>(); }
    QQuickItem* input() const { return uitest::find(f->root(), "code_input"); }

    void configurePin(const std::string& pin) {
        auto reply = dialogtest::fixture("connect_response");
        reply["config"]["data"]["settings_pin"] = pin;
        f->link->get<app::services::ServiceTerminals>()->setData(
            app::models::ConnectResponse::fromJson(reply));
    }

private Q_SLOTS:
    void init() {
        f = std::make_unique<DialogFixture>();
        SettingsPinLockout::shared()->recordRight();  // no pause left over from another test
    }
    void cleanup() { f.reset(); }

    void inputTakesAtMostFourDigits_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("bars");
        QTest::newRow("digits between letters")
            << "1a2b3c4d5"
            << "1234" << QStringList{"filled", "filled", "filled", "filled"};
        QTest::newRow("letters only") << "abc-+ "
                                      << "" << QStringList{"current", "empty", "empty", "empty"};
        QTest::newRow("two digits") << "x7y0"
                                    << "70" << QStringList{"filled", "filled", "current", "empty"};
    }

    void inputTakesAtMostFourDigits() {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QStringList, bars);
        openPin();
        QTRY_VERIFY(input()->hasActiveFocus());  // focused from the start, without a tap
        QCOMPARE(input()->opacity(), 0.0);
        dialogtest::typeText(f->view.get(), typed);
        QCOMPARE(model()->text(), text);
        QCOMPARE(input()->property("text").toString(), text);
        QCOMPARE(model()->bars(), bars);
        for (int i = 0; i < 4; ++i) {
            auto* digit = uitest::find(f->root(), "digit" + QString::number(i));
            QVERIFY(digit);
            // A dot for each entered digit: the PIN itself is never on screen.
            QCOMPARE(digit->property("text").toString(),
                     i < text.size() ? QString(QChar(DialogSettingsPinModel::kDot)) : QString());
        }
        // Each bar takes the colour of its state; the three colours differ.
        auto* card = uitest::find(f->root(), "content")->property("item").value<QQuickItem*>();
        QVERIFY(card);
        QSet<QRgb> colours;
        for (const char* state : {"filledColor", "currentColor", "emptyColor"})
            colours.insert(card->property(state).value<QColor>().rgba());
        QCOMPARE(colours.size(), 3);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(uitest::find(f->root(), "bar" + QString::number(i))
                         ->property("color")
                         .value<QColor>(),
                     card->property((bars[i] + "Color").toLatin1()).value<QColor>());
    }

    // After a wrong PIN the input has the keyboard focus again: Backspace corrects the digits
    // without a tap, and a change clears the error text.
    void wrongPinKeepsTheDigitsAndTheFocus() {
        auto running = openPin();
        dialogtest::typeText(f->view.get(), "123");
        uitest::tap(uitest::findVisible(f->root(), "acceptButton"));
        QTRY_COMPARE(uitest::find(f->root(), "errorText")->property("text").toString(),
                     QString("Неверный код"));
        QCOMPARE(model()->text(), QString("123"));
        QVERIFY(!running->done);
        QTRY_VERIFY(input()->hasActiveFocus());
        dialogtest::typeText(f->view.get(), "z");  // letters change nothing: the error stays
        QCOMPARE(model()->errorText(), QString("Неверный код"));
        QTest::keyClick(f->view.get(), Qt::Key_Backspace);
        QCOMPARE(model()->text(), QString("12"));
        QCOMPARE(model()->errorText(), QString());
        dialogtest::typeText(f->view.get(), "34");
        QCOMPARE(model()->text(), QString("1234"));
        // A tap on the cells gives the focus back too.
        uitest::tap(uitest::findVisible(f->root(), "acceptButton"));
        QTRY_VERIFY(input()->hasActiveFocus());
        uitest::tap(uitest::find(f->root(), "cellGroup"));
        QTRY_VERIFY(input()->hasActiveFocus());
    }

    // The input has as many places as the configured PIN (4 to 8 digits), so a longer PIN can
    // be typed.
    void inputIsSizedToTheConfiguredPin_data() {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<int>("length");
        QTest::newRow("six") << "246810" << 6;
        QTest::newRow("eight") << "13572468" << 8;
    }
    void inputIsSizedToTheConfiguredPin() {
        QFETCH(QString, configured);
        QFETCH(int, length);
        configurePin(configured.toStdString());
        auto running = openPin();
        QCOMPARE(model()->length(), length);
        dialogtest::typeText(f->view.get(), configured + "9");  // one digit too many
        QCOMPARE(model()->text(), configured);
        QCOMPARE(model()->cells().size(), length);
        QVERIFY(uitest::find(f->root(), "digit" + QString::number(length - 1)));
        QVERIFY(!uitest::find(f->root(), "digit" + QString::number(length)));
        // The cells fit the card.
        auto* last = uitest::find(f->root(), "bar" + QString::number(length - 1));
        auto* group = uitest::find(f->root(), "cellGroup");
        QVERIFY(last->mapRectToItem(group, QRectF(0, 0, last->width(), 1)).right() <=
                group->width() + 0.5);
        uitest::screenshot(f->view.get(), "settings-pin-" + QString::number(length));
        uitest::tap(uitest::findVisible(f->root(), "acceptButton"));
        QTRY_VERIFY(running->done);
        QCOMPARE(running->value->toString(), QString("true"));
    }

    void pauseGrowsWithWrongPinsInARow_data() {
        QTest::addColumn<int>("wrong");
        QTest::addColumn<int>("seconds");
        QTest::newRow("four: still free") << 4 << 0;
        QTest::newRow("fifth") << 5 << 30;
        QTest::newRow("sixth") << 6 << 60;
        QTest::newRow("seventh") << 7 << 120;
        QTest::newRow("ninth") << 9 << 480;
        QTest::newRow("tenth: the longest") << 10 << 600;
        QTest::newRow("a day of tries") << 100000 << 600;
    }
    void pauseGrowsWithWrongPinsInARow() {
        QFETCH(int, wrong);
        QFETCH(int, seconds);
        QCOMPARE(SettingsPinLockout::pauseAfter(wrong).count(), std::chrono::seconds::rep(seconds));
    }

    // Five wrong PINs in a row: the dialog takes no tries for 30 s, also after it was closed
    // and opened again, and says how long; afterwards one more wrong PIN pauses for 60 s; the
    // right PIN starts afresh.
    void wrongPinsInARowPauseTheDialog() {
        auto now = SettingsPinLockout::Clock::now();
        auto lockout = std::make_shared<SettingsPinLockout>([&now] { return now; });
        auto pin = std::make_unique<DialogSettingsPinModel>(nullptr, lockout);
        QSignalSpy closed(pin.get(), &DialogSettingsPinModel::closeRequested);
        pin->edit("1111");
        for (int i = 0; i < 4; ++i) pin->submit();
        QCOMPARE(pin->errorText(), QString("Неверный код"));
        pin->submit();
        QCOMPARE(pin->errorText(), QString("Слишком много неверных попыток. Повторите через 0:30"));

        pin = std::make_unique<DialogSettingsPinModel>(nullptr, lockout);  // closed and reopened
        QSignalSpy closedAgain(pin.get(), &DialogSettingsPinModel::closeRequested);
        pin->edit(linktest::LinkEnvironment::kDefaultPin);
        pin->submit();  // the right PIN, but during the pause
        QCOMPARE(closedAgain.count(), 0);
        now += std::chrono::milliseconds(28500);
        QCOMPARE(pin->errorText(), QString("Слишком много неверных попыток. Повторите через 0:02"));
        QSignalSpy ticks(pin.get(), &DialogSettingsPinModel::errorTextChanged);
        QTRY_VERIFY(ticks.count() > 0);  // the time left counts down by itself
        now += std::chrono::seconds(2);
        QTRY_COMPARE(pin->errorText(), QString());  // the pause ended

        pin->edit("");  // the digits typed during the pause are cleared first
        pin->edit("1234");
        pin->submit();
        QCOMPARE(lockout->remaining().count(), std::chrono::seconds::rep(60));
        QVERIFY(pin->errorText().endsWith("1:00"));
        now += std::chrono::seconds(60);
        pin->edit("");
        pin->edit(linktest::LinkEnvironment::kDefaultPin);
        pin->submit();
        QCOMPARE(closedAgain.count(), 1);
        QCOMPARE(lockout->wrongInARow(), 0);
        QCOMPARE(closed.count(), 0);
    }

    void onlyTheRightPinClosesWithTrue_data() {
        QTest::addColumn<QString>("configured");  // empty: no terminal configuration
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("built-in default") << "" << linktest::LinkEnvironment::kDefaultPin << true;
        QTest::newRow("configured") << "4321"
                                    << "4321" << true;
        QTest::newRow("default after configuration") << "4321"
                                                     << "9731" << false;
        QTest::newRow("five digits") << "12345"
                                     << "12345" << true;
        QTest::newRow("a digit short") << "123456"
                                       << "12345" << false;
    }

    void onlyTheRightPinClosesWithTrue() {
        QFETCH(QString, configured);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        if (!configured.isEmpty()) configurePin(configured.toStdString());
        auto running = openPin();
        dialogtest::typeText(f->view.get(), typed);
        uitest::tap(uitest::findVisible(f->root(), "acceptButton"));
        if (accepted) {
            QTRY_VERIFY(running->done);
            QCOMPARE(running->value->typeId(), QMetaType::QString);
            QCOMPARE(running->value->toString(), QString("true"));
        } else {
            QTRY_COMPARE(model()->errorText(), QString("Неверный код"));
            QVERIFY(!running->done);
        }
    }

    // A USB keyboard at the till: Enter does what the button does.
    void enterSubmitsLikeTheButton() {
        auto running = openPin();
        dialogtest::typeText(f->view.get(), linktest::LinkEnvironment::kDefaultPin);
        QTest::keyClick(f->view.get(), Qt::Key_Return);
        QTRY_VERIFY(running->done);
        QCOMPARE(running->value->toString(), QString("true"));
    }

    void closingOtherwiseYieldsSomethingElse() {
        auto running = openPin();
        dialogtest::typeText(f->view.get(), linktest::LinkEnvironment::kDefaultPin);
        uitest::tapAt(f->view.get(), {10, 10});
        QTRY_VERIFY(running->done);
        QCOMPARE(*running->value, QVariant(true));
        QCOMPARE(running->value->typeId(), QMetaType::Bool);
    }

    void tapOnTheCellsGivesTheFocusBack() {
        openPin();
        QTRY_VERIFY(input()->hasActiveFocus());
        QSignalSpy refocus(model(), &DialogSettingsPinModel::refocusRequested);
        uitest::tap(uitest::find(f->root(), "cellGroup"));
        QCOMPARE(refocus.count(), 1);
        QCOMPARE(refocus.first().first().toInt(), DialogSettingsPinModel::kTapRefocusMs);
        QTRY_VERIFY(input()->hasActiveFocus());
        model()->tapCells(300);  // the on-screen keyboard is already up
        QCOMPARE(refocus.count(), 1);
    }

    void lifecycleChangesRefocusTheShownDialog_data() {
        QTest::addColumn<QList<Qt::ApplicationState>>("states");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("refocused");
        QTest::addColumn<int>("recorded");  // -1: nothing recorded
        using S = QList<Qt::ApplicationState>;
        QTest::newRow("resumed") << S{Qt::ApplicationActive} << false << 1
                                 << int(Qt::ApplicationActive);
        QTest::newRow("inactive then resumed is ignored")
            << S{Qt::ApplicationInactive, Qt::ApplicationActive} << false << 0
            << int(Qt::ApplicationInactive);
        QTest::newRow("hidden then resumed") << S{Qt::ApplicationHidden, Qt::ApplicationActive}
                                             << false << 1 << int(Qt::ApplicationActive);
        QTest::newRow("suspended, inactive, resumed")
            << S{Qt::ApplicationSuspended, Qt::ApplicationInactive, Qt::ApplicationActive} << false
            << 0 << int(Qt::ApplicationInactive);
        QTest::newRow("closed dialog only records")
            << S{Qt::ApplicationActive} << true << 0 << int(Qt::ApplicationActive);
    }

    void lifecycleChangesRefocusTheShownDialog() {
        QFETCH(QList<Qt::ApplicationState>, states);
        QFETCH(bool, closed);
        QFETCH(int, refocused);
        QFETCH(int, recorded);
        DialogSettingsPinModel pin;
        if (closed) pin.setClosed();
        QSignalSpy refocus(&pin, &DialogSettingsPinModel::refocusRequested);
        for (auto state : states) pin.onApplicationStateChanged(state);
        QCOMPARE(refocus.count(), refocused);
        if (refocused)
            QCOMPARE(refocus.first().first().toInt(), DialogSettingsPinModel::kResumeRefocusMs);
        QCOMPARE(pin.recordedState() ? int(*pin.recordedState()) : -1, recorded);
    }
};

QTEST_MAIN(DialogSettingsPinTest)
#include "dialogsettingspintest.moc"
