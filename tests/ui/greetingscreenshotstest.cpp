// The idle carousel and the greeting cards on the home screen in every preset, theme and
// canvas, saved under <build>/screenshots/ui/greeting-<state>-<look>.png for people to look at.
// Checked here: no QML warning (besides the loader's line for the picture meant to fail), every
// text readable on what it lies on, the greeting card inside the left panel, the carousel's
// indicator.

#include <QTemporaryDir>
#include <QTest>

#include "GreetingFixtures.h"
#include "HomeScreenshot.h"
#include "UiTestSupport.h"
#include "ui/shell/PictureImageProvider.h"

using namespace vitrel;

class GreetingScreenshotsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<uitest::HomeScreenshot> shot;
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
        shot = std::make_unique<uitest::HomeScreenshot>();
        if (!server) server = std::make_unique<greetingtest::PictureServer>(dir.path() + "/slides");
        greetingtest::registerPictures(dir.path() + "/cache");
    }
    void cleanup() {
        QTRY_COMPARE(ui::shell::PictureFetches::instance().running(), std::size_t(0));
        shot.reset();
    }

    void states_data() {
        uitest::addLookRows(
            {"idle", "idle-many", "anonymous", "anonymous-no-code", "client", "client-short"});
    }
    void states() {
        QVERIFY(shot->open([this](const QString& state) { return context(state); }));
        const QString& state = shot->state;
        auto* root = shot->root();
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
            if (state.startsWith("client")) {
                // The guest's short name is drawn whole, and every text stays on the card.
                auto* name = uitest::findVisible(card, "clientName");
                QVERIFY(name);
                QVERIFY(!name->property("truncated").toBool());
                for (const char* part : {"clientName", "clientPointsValue", "clientPointsLabel"}) {
                    auto* text = uitest::findVisible(card, part);
                    if (!text) continue;
                    const qreal drawn = text->property("contentWidth").toReal();
                    const QRectF t = text->mapRectToScene(QRectF(0, 0, drawn, 1));
                    QVERIFY2(drawn <= text->width() + 0.5 && c.contains(t), part);
                }
            }
        }
        shot->save(QStringLiteral("greeting"), QStringLiteral("status 404"));
    }
};

QTEST_MAIN(GreetingScreenshotsTest)
#include "greetingscreenshotstest.moc"
