// The designed controls: the busy rule of the buttons, the modern disabled veil, the field's
// line colour, the divider's colour, and the busy indicator's choice of picture.

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <stdexcept>

#include "UiTestSupport.h"
#include "app/branding/design/BuildConfig.h"
#include "app/branding/design/ServiceMirvelBuildConfig.h"
#include "app/config/Config.h"
#include "support/registry/ServiceRegistry.h"
#include "testsupport/SourcePaths.h"
#include "ui/shell/ButtonTask.h"
#include "ui/widgets/BundleAssets.h"
#include "ui/widgets/DishPlaceholderModel.h"
#include "ui/widgets/PreloaderChoice.h"

using namespace vitrel;
using ui::widgets::PreloaderChoice;

namespace {

// A small scene of controls, loaded from text.
const char* kScene = R"(
import QtQuick
import Vitrel.Ui
Item {
    id: scene
    width: 400; height: 400
    property int calls: 0
    property ButtonTask slowTask: null

    WidgetAppButton {
        objectName: "slow"
        y: 0; width: 200
        text: "Принять"
        task: scene.slowTask
    }
    WidgetAppButton {
        objectName: "disabled"
        y: 60; width: 200
        enabled: false
        text: "Нельзя"
        action: function() { scene.calls += 100 }
    }
    WidgetAppField {
        objectName: "field"
        y: 120; width: 200
        hintText: "Код"
        error: true
    }
    WidgetAppDivider { objectName: "strong"; y: 200; width: 200; strong: true }
    WidgetAppDivider { objectName: "plain"; y: 220; width: 200 }
}
)";

}  // namespace

// Loads small QML scenes from text under a chosen preset, drives them with real mouse clicks and
// compares the properties the controls expose. load() serves the tests that use the shared scene,
// while the busy indicator test builds its own, as it needs pictures and a build configuration in
// place first. The remaining tests call C++ classes directly and register the configuration those
// classes read. What a test registers lasts until cleanup() destroys the environment, which
// empties the registry. Most of the waiting is polling, but where nothing may happen a fixed pause
// gives a wrong reaction time to appear.
class ControlsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<uitest::UiEnvironment> env;
    // Owns the loaded scene, so item pointers taken from it are valid until the view is reset or
    // load() replaces it.
    std::unique_ptr<QQuickView> view;

    // Sets the preset, then builds the scene and shows it, so the controls are created under the
    // design being tested. Returns the scene's root, or null when the text does not compile, the
    // root is not an item or the window is never exposed. Callers must check the result before
    // they look up items.
    QQuickItem* load(const QString& preset) {
        env->setDesign(preset, "");
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(view->engine());
        // The address is a name for the text: it is the base for relative addresses and appears in
        // QML error messages, and no such file is read.
        component.setData(kScene, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
        auto* item = qobject_cast<QQuickItem*>(component.create());
        // Without this message a mistake in the scene text would show up as a bare null in the
        // calling test.
        if (!item) {
            qWarning() << component.errorString();
            return nullptr;
        }
        // Hands the item over to the view, which deletes it. The component may go out of scope at
        // the end of this method, as the created item does not depend on it.
        view->setContent(QUrl(), nullptr, item);
        view->resize(400, 400);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get())) return nullptr;
        return item;
    }

private Q_SLOTS:
    void init() { env = std::make_unique<uitest::UiEnvironment>(); }
    // The view goes first, because its items read design and scale from entries that the
    // environment removes.
    void cleanup() {
        view.reset();
        env.reset();
    }

    // A button whose action is a C++ task: busy and deaf to taps while it runs; a failure is
    // kept as errorText and announced, and frees the button like a success does.
    void busyButtonIgnoresTapsUntilItsTaskEnds() {
        auto* scene = load("basic");
        QVERIFY(scene);
        int calls = 0;
        bool fail = true;
        // The gate holds the task open. The timer is not running when the task starts to wait for
        // it, so the task stays suspended until the test calls start(), and the zero interval then
        // resumes it on the next turn of the event loop.
        QTimer gate;
        gate.setSingleShot(true);
        gate.setInterval(0);
        // The action captures the counter, the switch and the gate by reference, so they are
        // declared before the task and outlive it.
        ui::shell::ButtonTask task(
            "controlstest.slow",
            [&]() -> QCoro::Task<> {
                ++calls;
                co_await qCoro(&gate, &QTimer::timeout);
                // Read after the wait, so the switch decides the outcome of a run at the moment
                // the gate opens, not when the run begins.
                if (fail) throw std::runtime_error("refused");
            },
            nullptr);
        QSignalSpy failed(&task, &ui::shell::ButtonTask::failed);
        QSignalSpy finished(&task, &ui::shell::ButtonTask::finished);
        // The scene's property feeds the button's task binding, which connects the C++ object to
        // the control without registering it.
        scene->setProperty("slowTask", QVariant::fromValue(&task));
        auto* slow = uitest::find(scene, "slow");

        uitest::tap(slow);
        QTRY_COMPARE(calls, 1);
        QVERIFY(slow->property("busy").toBool());
        uitest::tap(slow);
        // A second start cannot be polled for, since the right result is that nothing changes. The
        // pause lets the tap be handled before the counter is compared.
        QTest::qWait(300);  // the busy button may not start it again
        QCOMPARE(calls, 1);

        gate.start();
        QTRY_VERIFY(!slow->property("busy").toBool());
        QCOMPARE(failed.size(), 1);
        // A failed run counts as finished too: after this first run both signals stand at 1, and
        // after the successful second run finished is 2 while failed remains 1.
        QCOMPARE(finished.size(), 1);
        QVERIFY(task.errorText().contains("refused"));

        fail = false;
        uitest::tap(slow);
        QTRY_COMPARE(calls, 2);
        // A direct call is refused as well and reports it with false, so the rule lies in the task
        // and not just in the button.
        QVERIFY(!task.run());  // still running
        gate.start();
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(failed.size(), 1);
        // The text of the first failure must not survive a later success.
        QVERIFY(task.errorText().isEmpty());
        QVERIFY(!slow->property("busy").toBool());
    }

    // The two presets differ in the veil alone; taps are ignored in both.
    void disabledButtonIgnoresTapsAndModernVeilsIt_data() {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("veiled");
        QTest::newRow("basic") << "basic" << false;
        QTest::newRow("modern") << "modern" << true;
    }

    void disabledButtonIgnoresTapsAndModernVeilsIt() {
        QFETCH(QString, preset);
        QFETCH(bool, veiled);
        auto* scene = load(preset);
        QVERIFY(scene);
        auto* button = uitest::find(scene, "disabled");
        // The action would add 100 to the scene's counter, so a tap that got through shows as a
        // value other than 0.
        uitest::tap(button);
        QTest::qWait(300);  // the tap may not reach the action
        QCOMPARE(scene->property("calls").toInt(), 0);
        QCOMPARE(uitest::find(button, "disabledVeil")->isVisible(), veiled);
    }

    // The scene creates the field with its error set, so the first colour read is the error line
    // without focus. The same colour is then expected with focus, which shows that an error
    // outranks focus.
    void fieldInErrorKeepsTheErrorLineWhenFocused() {
        auto* scene = load("classic");
        QVERIFY(scene);
        auto* field = uitest::find(scene, "field");
        const QColor error = field->property("lineColor").value<QColor>();
        QCOMPARE(error, QColor::fromRgba(0xFFD15555));
        // Focus goes to the inner input, the part that takes the keys; the line colour is read
        // from the field around it.
        uitest::find(field, "input")->forceActiveFocus();
        QTRY_VERIFY(uitest::find(field, "input")->hasActiveFocus());
        QCOMPARE(field->property("lineColor").value<QColor>(), error);
        // The input still has focus here, so the grey expected next is the line of a focused field
        // without an error.
        field->setProperty("error", false);
        QCOMPARE(field->property("lineColor").value<QColor>(),
                 QColor::fromRgba(0xFF808080));  // dark_1
    }

    // In basic a strong divider looks like a plain one. In modern they differ, 202020 against
    // D0D0D0, so that row would catch a strong flag that is ignored.
    void dividerColourWithoutAGivenOne_data() {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QColor>("strong");
        QTest::addColumn<QColor>("plain");
        QTest::newRow("basic") << "basic" << QColor::fromRgba(0xFFD8D8D8)
                               << QColor::fromRgba(0xFFD8D8D8);
        QTest::newRow("modern") << "modern" << QColor::fromRgba(0xFF202020)
                                << QColor::fromRgba(0xFFD0D0D0);
    }

    void dividerColourWithoutAGivenOne() {
        QFETCH(QString, preset);
        QFETCH(QColor, strong);
        QFETCH(QColor, plain);
        auto* scene = load(preset);
        QVERIFY(scene);
        QCOMPARE(uitest::find(scene, "strong")->property("lineColor").value<QColor>(), strong);
        QCOMPARE(uitest::find(scene, "plain")->property("lineColor").value<QColor>(), plain);
    }

    // The rows pair a file name and its presence with the kind and the bundle path expected. A
    // name of an unsupported type leads to the dots, while a supported one that is missing leads
    // to no picture at all.
    void preloaderChoice_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("asset");
        using K = PreloaderChoice::Kind;
        // The test turns the empty name into an absent value, so this row stands for a design that
        // names no preloader.
        QTest::newRow("no file") << "" << true << int(K::Dots) << "";
        // The directories are cut off and the name keeps its capitals in the result, while the
        // extension is matched without regard to case.
        QTest::newRow("PNG in capitals")
            << "https://cdn/x/LOADER.PNG" << true << int(K::Raster) << "assets/images/LOADER.PNG";
        QTest::newRow("jpg") << "loader.jpg" << true << int(K::Raster)
                             << "assets/images/loader.jpg";
        // The file exists, yet gif is not among the drawable types, so the dots are chosen with an
        // empty path.
        QTest::newRow("gif") << "loader.gif" << true << int(K::Dots) << "";
        QTest::newRow("svg present")
            << "a/b/spin.svg" << true << int(K::Svg) << "assets/images/spin.svg";
        // Same name as the row above; only the answer about presence differs, and it changes Svg
        // into Nothing rather than Dots.
        QTest::newRow("svg missing") << "a/b/spin.svg" << false << int(K::Nothing) << "";
        QTest::newRow("png missing") << "spin.png" << false << int(K::Nothing) << "";
    }

    void preloaderChoice() {
        QFETCH(QString, file);
        QFETCH(bool, exists);
        QFETCH(int, kind);
        QFETCH(QString, asset);
        // The presence check is passed in as a function. This one ignores the name and returns the
        // row's answer, so no file is needed.
        const auto choice = PreloaderChoice::choose(
            file.isEmpty() ? std::nullopt : std::optional(file.toStdString()),
            [&](const std::string&) { return exists; });
        QCOMPARE(int(choice.kind), kind);
        QCOMPARE(QString::fromStdString(choice.assetPath), asset);
    }

    // The dish placeholder follows design updates, and with the debug source on comes from the
    // configuration backend's host.
    void dishPlaceholderFollowsTheDesignAndTheDebugSource() {
        using app::branding::ServiceMirvelBuildConfig;
        auto config = std::make_shared<app::config::Config>();
        config->assetsDir = vitrel::testsupport::assetsDir().toStdString();
        auto& registry = support::registry::ServiceRegistry::instance();
        registry.registerSingleton<app::config::Config>(config);
        ui::widgets::DishPlaceholderModel model;
        // No build configuration is registered yet, so the model has to start with its built-in
        // SVG picture instead of failing.
        QVERIFY(!model.fromDesign());
        QVERIFY(model.isSvg());
        QSignalSpy changed(&model, &ui::widgets::DishPlaceholderModel::changed);

        auto buildConfig = std::make_shared<ServiceMirvelBuildConfig>();
        registry.registerSingleton<ServiceMirvelBuildConfig>(buildConfig);
        // The configuration gives a server path. The model uses its last part, dish.png, and finds
        // that name among the bundled images, which is why the source below is a local file.
        buildConfig->setBuildConfig(app::branding::BuildConfig::fromJson(support::format::Json::parse(
            R"({"general_config": {"config": {"dish_placeholder": "/media/brand/dish.png"}}})")));
        env->setDesign("basic", "");
        // Filling the configuration and announcing the design together lead to a single change
        // signal.
        QCOMPARE(changed.count(), 1);
        QVERIFY(model.fromDesign());
        QVERIFY(!model.isSvg());
        QCOMPARE(model.source(),
                 QUrl::fromLocalFile(vitrel::testsupport::assetPath("images/dish.png")));

        // These switches are static and not part of the registry, so cleanup() does not undo them.
        // They are put back before the comparisons, because a failing comparison leaves the test
        // at once and would carry the debug source into later tests.
        ServiceMirvelBuildConfig::setUseDebugUrl(true);
        ServiceMirvelBuildConfig::setDebugUrl(
            "http://config.example.org:8080/api/v01/config-app/x/");
        env->setDesign("classic", "");
        ServiceMirvelBuildConfig::setUseDebugUrl(false);
        ServiceMirvelBuildConfig::setDebugUrl("");
        QCOMPARE(changed.count(), 2);
        // Only the host of the debug address is kept: http becomes https, port 8080 is dropped and
        // the placeholder's own path replaces the configuration path. The value was settled during
        // the design update, as the switches are off again by now.
        QCOMPARE(model.source(), QUrl("https://config.example.org/media/brand/dish.png"));
    }

    // A preloader picture that fails to draw falls back to the dots; a later design with a
    // picture that draws shows that picture again.
    void busyIndicatorFallbackEndsWithANewDesign() {
        using app::branding::ServiceMirvelBuildConfig;
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("images"));
        {
            // The inner block closes the file, so its text is on disk before anything tries to
            // draw it. The name and presence are fine for a raster picture; just the content is
            // not.
            QFile bad(dir.filePath("images/bad.png"));
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write("this is no picture");
        }
        QImage good(8, 8, QImage::Format_ARGB32);
        good.fill(Qt::red);
        QVERIFY(good.save(dir.filePath("images/good.png")));
        auto config = std::make_shared<app::config::Config>();
        config->assetsDir = dir.path().toStdString();
        auto& registry = support::registry::ServiceRegistry::instance();
        registry.registerSingleton<app::config::Config>(config);
        auto buildConfig = std::make_shared<ServiceMirvelBuildConfig>();
        registry.registerSingleton<ServiceMirvelBuildConfig>(buildConfig);
        // Replaces the whole build configuration with one that names this preloader. The
        // setDesign() that follows each call announces the change to the indicator.
        const auto withPreloader = [&](const char* file) {
            buildConfig->setBuildConfig(
                app::branding::BuildConfig::fromJson(support::format::Json::parse(
                    std::string(R"({"general_config": {"config": {"preloader_file": ")") + file +
                    "\"}}}")));
        };
        withPreloader("bad.png");
        env->setDesign("basic", "");

        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(view->engine());
        component.setData(
            "import QtQuick\nimport Vitrel.Ui\nItem { width: 200; height: 200\n"
            "WidgetAppProgressIndicator { objectName: \"indicator\" } }\n",
            QUrl(QStringLiteral("qrc:/test/Busy.qml")));
        auto* scene = qobject_cast<QQuickItem*>(component.create());
        QVERIFY2(scene, qPrintable(component.errorString()));
        view->setContent(QUrl(), nullptr, scene);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        auto* indicator = uitest::find(scene, "indicator");
        // The failure becomes known when the picture is loaded, not when it is chosen, so both the
        // flag and the dots are waited for.
        QTRY_VERIFY(indicator->property("rasterFailed").toBool());
        QTRY_VERIFY(uitest::find(indicator, "dots"));

        withPreloader("good.png");
        // The same indicator is kept in the same view, so its failure flag has to be cleared by
        // the update itself; a flag that stuck would hide the good picture.
        env->setDesign("classic", "");
        QTRY_VERIFY(uitest::find(indicator, "raster"));
        QVERIFY(!indicator->property("rasterFailed").toBool());
    }

    void bundleNamesNeverLeaveTheBundle() {
        QTemporaryDir dir;
        std::filesystem::create_directories(std::filesystem::path(dir.path().toStdString()) /
                                            "images");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before it is looked up.
        std::ofstream(std::filesystem::path(dir.path().toStdString()) / "images" / "spin.svg")
            << "<svg/>";
        auto config = std::make_shared<app::config::Config>();
        config->assetsDir = dir.path().toStdString();
        support::registry::ServiceRegistry::instance().registerSingleton<app::config::Config>(
            config);
        QVERIFY(ui::widgets::BundleAssets::exists("assets/images/spin.svg"));
        // The prefix is the accepted one, but the two parent steps lead first out of images and
        // then above the temporary directory. The next name stays inside and is refused because
        // there is no such file.
        QVERIFY(!ui::widgets::BundleAssets::exists("assets/images/../../etc/passwd"));
        QVERIFY(!ui::widgets::BundleAssets::exists("assets/images/none.svg"));
    }
};

QTEST_MAIN(ControlsTest)
#include "controlstest.moc"
