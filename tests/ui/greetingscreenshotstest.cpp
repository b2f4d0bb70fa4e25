// The idle carousel and the greeting cards on the home screen in every preset, theme and
// canvas, saved under <build>/screenshots/ui/greeting-<state>-<look>.png for people to look at.
// Checked here: no QML warning (besides the loader's line for the picture meant to fail), the
// greeting card inside the left panel, the carousel's indicator.

#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include "GreetingFixtures.h"
#include "UiTestSupport.h"
#include "app/services/intake/ServiceAppContext.h"
#include "support/registry/ServiceRegistry.h"
#include "testsupport/LinkTestSupport.h"
#include "ui/shell/PictureImageProvider.h"

using namespace vitrel;

class GreetingScreenshotsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<linktest::LinkEnvironment> link;
    std::unique_ptr<uitest::UiEnvironment> ui;
    std::shared_ptr<app::services::ServiceAppContext> contexts;
    QTemporaryDir dir;
    std::unique_ptr<greetingtest::PictureServer> server;

    greetingtest::Json context(const QString& state) {
        if (state == "idle") {
            auto images = greetingtest::drawSlides(*server, 4);
            images.insert(images.begin() + 1, greetingtest::brokenSlide(*server));
            return greetingtest::idleContext(images);
        }
        if (state == "idle-many")
            return greetingtest::idleContext(greetingtest::drawSlides(*server, 7));
        if (state == "anonymous") return greetingtest::anonymousContext();
        if (state == "anonymous-no-code") return greetingtest::anonymousContext("");
        if (state == "client") return greetingtest::clientContext();
        if (state == "client-short") return greetingtest::clientContext("", false);
        return nullptr;
    }

private Q_SLOTS:
    void init() {
        link = std::make_unique<linktest::LinkEnvironment>("http://127.0.0.1:9");
        ui = std::make_unique<uitest::UiEnvironment>();
        contexts = std::make_shared<app::services::ServiceAppContext>();
        support::registry::ServiceRegistry::instance().registerSingleton(contexts);
        if (!server) server = std::make_unique<greetingtest::PictureServer>(dir.path() + "/slides");
        greetingtest::registerPictures(dir.path() + "/cache");
    }
    void cleanup() {
        QTRY_COMPARE(ui::shell::PictureFetches::instance().running(), std::size_t(0));
        contexts.reset();
        ui.reset();
        link.reset();
    }

    void states_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QSize>("size");
        for (const char* state :
             {"idle", "idle-many", "anonymous", "anonymous-no-code", "client", "client-short"})
            for (const char* preset : {"basic", "classic", "modern"})
                for (const char* theme : {"light", "dark"})
                    for (const QSize size : {QSize(1024, 768), QSize(768, 768)})
                        QTest::addRow("%s-%s-%s-%dx%d", state, preset, theme, size.width(),
                                      size.height())
                            << state << preset << theme << size;
    }
    void states() {
        QFETCH(QString, state);
        QFETCH(QString, preset);
        QFETCH(QString, theme);
        QFETCH(QSize, size);
        ui->setDesign(preset, theme);
        contexts->setContextJson(context(state));

        QList<QQmlError> warnings;
        auto v = ui->view(QStringLiteral("home/ScreenHome.qml"), size);
        QVERIFY(v);
        connect(v->engine(), &QQmlEngine::warnings, this,
                [&warnings](const QList<QQmlError>& w) { warnings << w; });
        auto* root = v->rootObject();
        if (state.startsWith("idle")) {
            auto* indicator = uitest::findVisible(root, "slideIndicator");
            QVERIFY(indicator);
            if (state == "idle") {
                // The broken picture is left out: four dots.
                QTRY_COMPARE(indicator->property("count").toInt(), 4);
            } else {
                QCOMPARE(uitest::findVisible(root, "indicatorLabel")->property("text").toString(),
                         QString("1 / 7"));
            }
            // Let the pictures arrive.
            QTRY_VERIFY(uitest::findVisible(root, "idleImage") &&
                        uitest::findVisible(root, "idleImage")->property("status").toInt() == 1);
        } else {
            auto* panel = uitest::findVisible(root, "greetingPanel");
            QVERIFY(panel);
            const char* cardName = state.startsWith("client") ? "clientCard" : "anonymCard";
            auto* card = uitest::findVisible(root, cardName);
            QVERIFY2(card, cardName);
            const QRectF c = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
            const QRectF p = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
            QVERIFY(p.contains(c));
            if (state == "client") QTRY_VERIFY(uitest::findVisible(root, "profilePlaceholder"));
        }
        QTest::qWait(50);
        uitest::screenshot(v.get(), QStringLiteral("greeting-%1-%2-%3-%4x%5")
                                        .arg(state, preset, theme)
                                        .arg(size.width())
                                        .arg(size.height()));
        for (const auto& w : warnings)
            if (!w.toString().contains("status 404")) QFAIL(qPrintable(w.toString()));
    }
};

QTEST_MAIN(GreetingScreenshotsTest)
#include "greetingscreenshotstest.moc"
