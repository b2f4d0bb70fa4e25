// The monitor of the full-screen window. The rule is a table; the mounted application root is
// tried on Qt's offscreen platform given two monitors: the till's primary 1024 x 768 one and
// the guest's square 768 x 768 one beside it.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "UiTestSupport.h"
#include "app/services/link/ServiceTerminals.h"
#include "app/services/scale/ServiceDisplayScale.h"
#include "testsupport/LinkTestSupport.h"
#include "ui/shell/ApplicationRoot.h"
#include "ui/shell/ScreenPlacement.h"

using namespace vitrel;
using app::services::ServiceDisplayScale;
using ui::shell::ApplicationRoot;
using ui::shell::MonitorInfo;
using ui::shell::ScreenPlacement;

// The rule's table passes whole monitor lists through a test data column, and QFETCH reads them
// back by this meta-type.
Q_DECLARE_METATYPE(QList<MonitorInfo>)

namespace {

// Qt 6.4's offscreen platform lists its monitors by name, the first being the primary one: the
// till's monitor is "DP-1", the guest's "HDMI-1".
const char* const kScreens = R"({
  "windowFrameMargins": false,
  "screens": [
    {"name": "DP-1", "x": 0, "y": 0, "width": 1024, "height": 768},
    {"name": "HDMI-1", "x": 1024, "y": 0, "width": 768, "height": 768}
  ]
})";

// Gives null for a name the platform doesn't list. The callers use the result at once, so they
// pass names from kScreens.
QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name) return screen;
    return nullptr;
}

}  // namespace

class ScreenPlacementTest : public QObject {
    Q_OBJECT

    std::unique_ptr<linktest::LinkEnvironment> link;
    // The three are built in this order by init() and released in the reverse order by cleanup().
    std::unique_ptr<uitest::UiEnvironment> ui;
    std::unique_ptr<ApplicationRoot> root;

    // Null when the engine has no root object or its first one is not a window, since value(0) on
    // an empty list gives null. mount() relies on that. Needs a root, so it is valid between
    // init() and cleanup().
    QQuickWindow* window() const {
        return qobject_cast<QQuickWindow*>(root->engine()->rootObjects().value(0));
    }
    // Looked up at each call, so that no pointer is held across cleanup().
    std::shared_ptr<ServiceDisplayScale> scale() const {
        return support::registry::locate<ServiceDisplayScale>();
    }
    // The choice has to be set before root->mount(), so that it is in place when the window is
    // made. Returns null when mounting fails, when there is no window or when the window isn't
    // exposed in time; the tests check for that before they use it.
    QQuickWindow* mount(const QString& choice) {
        ScreenPlacement::setChoice(choice);
        if (!root->mount() || !window() || !QTest::qWaitForWindowExposed(window())) return nullptr;
        return window();
    }

private Q_SLOTS:
    // Proves that the platform took the configuration written by main(). With a single monitor the
    // tests of the mounted root would have nothing to choose from, and a failure here stops the
    // whole run.
    void initTestCase() {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(QGuiApplication::primaryScreen()->name(), QString("DP-1"));
    }
    void init() {
        link = std::make_unique<linktest::LinkEnvironment>("http://127.0.0.1:9");
        ui = std::make_unique<uitest::UiEnvironment>();
        link->get<app::services::ServiceTerminals>()->init();
        root = std::make_unique<ApplicationRoot>();
    }
    // The choice is static and outlives the root, so it is emptied here; otherwise the name set by
    // one row would still be in force for the next test.
    void cleanup() {
        root.reset();
        ui.reset();
        link.reset();
        ScreenPlacement::setChoice({});
    }

    // "index" is the expected position in "monitors". "missing" is true when something was chosen
    // that matches neither a name nor a valid position.
    void theRuleChoosesAMonitor_data() {
        QTest::addColumn<QList<MonitorInfo>>("monitors");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("missing");
        const MonitorInfo till{"Till", {1920, 1080}, true};
        const MonitorInfo guest{"Guest", {1024, 768}, false};
        const MonitorInfo side{"Side", {800, 600}, false};
        QTest::newRow("one monitor") << QList{till} << "" << 0 << false;
        QTest::newRow("two: the one that is not primary") << QList{till, guest} << "" << 1 << false;
        // The same two monitors in the other order: the answer moves from 1 to 0, so the primary
        // flag decides and not the position.
        QTest::newRow("two, primary listed second") << QList{guest, till} << "" << 0 << false;
        // Both "Side" at 1 and "Guest" at 2 are not primary; the earlier one wins.
        QTest::newRow("three: the first that is not primary")
            << QList{till, side, guest} << "" << 1 << false;
        QTest::newRow("by name") << QList{till, guest} << "Till" << 0 << false;
        // No monitor is called "2", so the text is read as a position counted from 0, which is
        // "Guest".
        QTest::newRow("by index") << QList{till, side, guest} << "2" << 2 << false;
        // "0" is both the name of the second monitor and the position of the first. The expected 1
        // shows that names are tried first; read as a position it would give 0.
        QTest::newRow("name before index")
            << QList{till, MonitorInfo{"0", {800, 600}, false}} << "0" << 1 << false;
        QTest::newRow("absent name: the rule") << QList{till, guest} << "HDMI-3" << 1 << true;
        // Two monitors have the positions 0 and 1, so "2" is just past the end. The rule then
        // gives 1, and the choice is reported as missing.
        QTest::newRow("index out of range: the rule") << QList{till, guest} << "2" << 1 << true;
        // A single monitor leaves the rule nothing but 0, yet the failed choice is still reported.
        QTest::newRow("negative index: the rule") << QList{till} << "-1" << 0 << true;
    }
    void theRuleChoosesAMonitor() {
        QFETCH(QList<MonitorInfo>, monitors);
        QFETCH(QString, chosen);
        QFETCH(int, index);
        QFETCH(bool, missing);
        const auto choice = ui::shell::chooseMonitor(monitors, chosen);
        QCOMPARE(choice.index, index);
        QCOMPARE(choice.chosenMissing, missing);
        QVERIFY(choice.explanation.contains(QStringLiteral("\"%1\"").arg(monitors.at(index).name)));
        // With a choice to make and none made, the line says how to make one.
        QCOMPARE(choice.explanation.contains("--screen"),
                 monitors.size() > 1 && (chosen.isEmpty() || missing));
    }

    void opensOnTheMonitorTheRuleOrTheChoiceGives_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("monitor");
        QTest::addColumn<bool>("square");
        QTest::newRow("no choice: the guest's") << ""
                                                << "HDMI-1" << true;
        QTest::newRow("by name") << "DP-1"
                                 << "DP-1" << false;
        // Position 0 is the first monitor in kScreens, as none is named "0".
        QTest::newRow("by index") << "0"
                                  << "DP-1" << false;
        QTest::newRow("absent: the rule") << "HDMI-3"
                                          << "HDMI-1" << true;
    }
    void opensOnTheMonitorTheRuleOrTheChoiceGives() {
        QFETCH(QString, choice);
        QFETCH(QString, monitor);
        QFETCH(bool, square);
        QQuickWindow* shown = mount(choice);
        QVERIFY(shown);
        QCOMPARE(shown->screen()->name(), monitor);
        // The geometry is retried because the full-screen size may reach the window only after
        // further events, while the screen itself is already set.
        QTRY_COMPARE(shown->geometry(), screenNamed(monitor)->geometry());
        QCOMPARE(shown->visibility(), QWindow::FullScreen);
        // The display scale follows the monitor: the square canvas at 768 x 768, unscaled.
        QTRY_COMPARE(scale()->isWideScreen(), !square);
        if (square) {
            QCOMPARE(scale()->horizontalFactor(), 1.0);
            QCOMPARE(scale()->fontFactor(), 1.0);
        }
        const std::string logs = link->logs->all();
        QVERIFY2(logs.find(" on monitor ") != std::string::npos, logs.c_str());
        // Only this row names a monitor that isn't there; the fallback must be told in the log and
        // not happen silently.
        if (choice == "HDMI-3")
            QVERIFY2(
                logs.find("\"HDMI-3\" chosen for the window is not connected") != std::string::npos,
                logs.c_str());
    }

    void followsTheGuestsMonitorWhenItIsUnpluggedAndBack() {
        QQuickWindow* shown = mount({});
        QVERIFY(shown);
        QCOMPARE(shown->screen()->name(), QString("HDMI-1"));
        // The monitors as the platform would report them while the guest's is unplugged.
        auto connected = std::make_shared<QList<QScreen*>>(QGuiApplication::screens());
        // The lambda shares the list with the test, so a change to it is what the placement sees
        // at its next update(). The empty choice leaves the rule in force.
        auto* placement = new ScreenPlacement(shown, {}, [connected] { return *connected; });

        // The QScreen itself lives on, and only the list loses it. No platform signal comes from
        // that, so update() is called by hand.
        connected->removeAll(screenNamed("HDMI-1"));
        placement->update();
        QCOMPARE(shown->screen()->name(), QString("DP-1"));
        QTRY_COMPARE(shown->geometry(), screenNamed("DP-1")->geometry());
        QTRY_VERIFY(scale()->isWideScreen());
        QVERIFY(link->logs->all().find("monitor \"HDMI-1\" was unplugged") != std::string::npos);

        // Appending restores the first order, DP-1 then HDMI-1, and the rule again prefers the one
        // that is not primary.
        connected->append(screenNamed("HDMI-1"));
        placement->update();
        QCOMPARE(shown->screen()->name(), QString("HDMI-1"));
        QTRY_COMPARE(shown->geometry(), screenNamed("HDMI-1")->geometry());
        QTRY_VERIFY(!scale()->isWideScreen());
        QVERIFY(link->logs->all().find("monitor \"HDMI-1\" is connected") != std::string::npos);
        uitest::screenshot(shown, "placement-guest-monitor");
    }
};

// Written out instead of using QTEST_MAIN because the platform reads its settings while
// QGuiApplication is constructed. The folder is a local of main(), so the file exists for the
// whole run and is removed at the end.
int main(int argc, char* argv[]) {
    // Two monitors for the offscreen platform, before the application starts.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("screens.json"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(kScreens) < 0) return 1;
    // Closing flushes the buffered text, so the platform finds a complete file.
    out.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + file.toLocal8Bit());
    QGuiApplication app(argc, argv);
    ScreenPlacementTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "screenplacementtest.moc"
