// The theme change animation: on a design change the window shows its old picture, which fades
// out over the redrawn window; afterwards the new colours are on screen and nothing is left
// over the content.

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <memory>

#include "UiTestSupport.h"
#include "app/services/link/ServiceTerminals.h"
#include "testsupport/LinkTestSupport.h"
#include "ui/shell/ApplicationRoot.h"

using namespace vitrel;

namespace {

// What the "secondary" role gives in the default design and in modern dark, the two ends of the
// fades below.
constexpr QRgb basicSecondary = 0xFFFF1E1E;
constexpr QRgb modernDarkSecondary = 0xFFCB552A;

// Compares each channel on its own, the limit included; alpha is ignored.
bool near(QRgb a, QRgb b, int tolerance) {
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Renders the window as it is now, with the fade's picture if one is shown. The middle is taken
// from the image's own size, which may differ from the window's on a scaled display.
QRgb centre(QQuickWindow* window) {
    const QImage image = window->grabWindow();
    return image.pixel(image.width() / 2, image.height() / 2);
}

}  // namespace

class ThemeCrossFadeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<uitest::UiEnvironment> env;

    // A view filled with a colour taken by role, under the cross-fade.
    std::unique_ptr<QQuickView> filledView(QQuickItem** fade) {
        auto view = std::make_unique<QQuickView>();
        // Makes the Vitrel.Ui module in the resources known to the engine; it has to be set before
        // the component imports it.
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->resize(200, 100);
        QQmlComponent component(view->engine());
        // The cross-fade is the last child, so it is painted over the rectangle.
        component.setData(R"(
            import QtQuick
            import Vitrel.Ui
            Item {
                anchors.fill: parent
                Rectangle {
                    anchors.fill: parent
                    color: Design.color("general", "general", "secondary")
                }
                ThemeCrossFade { anchors.fill: parent }
            })",
                          QUrl(QStringLiteral("qrc:/test/Filled.qml")));
        // Null when the QML doesn't compile or its creation fails. The caller then gets no view,
        // and its check of both pointers stops the test.
        auto* item = qobject_cast<QQuickItem*>(component.create());
        if (!item) {
            qWarning() << component.errorString();
            return nullptr;
        }
        // A created item has no owner, so the view becomes its parent for deletion. The parent
        // item is separate: it puts the item into the scene and gives "anchors.fill: parent"
        // something to fill.
        item->setParent(view.get());
        item->setParentItem(view->contentItem());
        *fade = uitest::find(item, "themeCrossFade");
        return view;
    }

private Q_SLOTS:
    void init() { env = std::make_unique<uitest::UiEnvironment>(); }
    // The views are locals of the tests, so they are gone before the environment they draw from.
    void cleanup() { env.reset(); }

    void designChangeFadesFromTheOldPictureToTheNewColours() {
        QQuickItem* fade = nullptr;
        auto view = filledView(&fade);
        QVERIFY(view && fade);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // At rest nothing is blended, so the colour has to match exactly.
        QCOMPARE(centre(view.get()), basicSecondary);
        QVERIFY(!fade->isVisible());

        // Preset and theme change one after the other: the fade starts from what was on screen
        // before the first of them, not from the state in between.
        env->setDesign("modern", "dark");
        // Read without returning to the event loop: the old picture must be in place before the
        // window can be redrawn in the new colours.
        QVERIFY(fade->property("holding").toBool());
        QVERIFY(fade->isVisible());
        // The fade may have moved on a little, so 40 per channel is allowed. The new colour would
        // still fail: red is 255 against 203, 52 apart, and green 30 against 85, 55 apart.
        QVERIFY(near(centre(view.get()), basicSecondary, 40));

        QTRY_VERIFY_WITH_TIMEOUT(!fade->property("holding").toBool(), 2000);
        QVERIFY(!fade->isVisible());
        QCOMPARE(centre(view.get()), modernDarkSecondary);
    }

    void changeWhileFadingStartsFromWhatIsSeen() {
        QQuickItem* fade = nullptr;
        auto view = filledView(&fade);
        QVERIFY(view && fade);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        env->setDesign("modern", "dark");
        QTest::qWait(50);  // partway into the fade
        // Empty names lead back to the default design, so the second fade ends on the colour the
        // window began with.
        env->setDesign("", "");
        QVERIFY(fade->property("holding").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!fade->property("holding").toBool(), 2000);
        QCOMPARE(centre(view.get()), basicSecondary);
    }

    // The view is never shown, so there is no old picture on screen to hold; the change must not
    // start a fade.
    void hiddenWindowChangesWithoutFade() {
        QQuickItem* fade = nullptr;
        auto view = filledView(&fade);
        QVERIFY(view && fade);
        env->setDesign("modern", "dark");
        QVERIFY(!fade->property("holding").toBool());
        QVERIFY(!fade->isVisible());
    }

    void applicationRootFadesAboveEverything() {
        env.reset();  // the link's environment starts from an empty registry
        linktest::LinkEnvironment link("http://127.0.0.1:9");
        env = std::make_unique<uitest::UiEnvironment>();
        // The terminals are initialised before the root is mounted, as the window is built on top
        // of the services.
        link.get<app::services::ServiceTerminals>()->init();
        ui::shell::ApplicationRoot root;
        QVERIFY(root.mount());
        auto* window = qobject_cast<QQuickWindow*>(root.engine()->rootObjects().value(0));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* fade = uitest::find(window->contentItem(), "themeCrossFade");
        QVERIFY(fade);
        // Among siblings with equal z the last child is painted on top, so the fade has to be last
        // to cover pages, dialogs and toasts alike.
        QCOMPARE(window->contentItem()->childItems().constLast(), fade);

        env->setDesign("classic", "dark");
        QVERIFY(fade->property("holding").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(!fade->property("holding").toBool(), 2000);
        QVERIFY(!fade->isVisible());
    }
};

QTEST_MAIN(ThemeCrossFadeTest)
#include "themecrossfadetest.moc"
