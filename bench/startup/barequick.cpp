// The yardstick of the start-up bench: a bare Qt Quick program that draws a static scene like
// the display's home screen (two panels, a title bar, a few order lines and totals, in the
// system's Roboto), prints "first frame shown after N ms" (from entering main) when its first
// frame is swapped, and quits.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <cstdio>

namespace {

const char* kScene = R"(
import QtQuick
Row {
    width: 1024; height: 768
    Rectangle {
        width: 540; height: parent.height; color: "#f8f8f8"
        Text { x: 20; y: 20; text: "ДОБРЫЙ ДЕНЬ"; font.family: "Roboto"; font.pixelSize: 40; font.bold: true }
        Rectangle { x: 20; y: 100; width: 500; height: 300; radius: 16; color: "#ff1e1e" }
    }
    Rectangle {
        width: 484; height: parent.height; color: "white"
        Rectangle {
            width: parent.width; height: 80; color: "#ff1e1e"
            Text { x: 20; anchors.verticalCenter: parent.verticalCenter; text: "ВАШ ЗАКАЗ 47"
                   font.family: "Roboto"; font.pixelSize: 40; font.bold: true; color: "white" }
        }
        Column {
            x: 20; y: 100; width: 449; spacing: 12
            Repeater {
                model: ["БОРЩ С ГОВЯДИНОЙ", "ПЕЛЬМЕНИ СИБИРСКИЕ", "ЧАЙ ЧЁРНЫЙ", "МОРС КЛЮКВЕННЫЙ"]
                Item {
                    required property string modelData
                    width: 449; height: 20
                    Text { text: parent.modelData; font.family: "Roboto"; font.pixelSize: 14 }
                    Text { anchors.right: parent.right; text: "420 ₽"; font.family: "Roboto"; font.pixelSize: 14; color: "#ff1e1e" }
                }
            }
        }
        Text { anchors.right: parent.right; anchors.rightMargin: 15; anchors.bottom: parent.bottom
               anchors.bottomMargin: 20; text: "1 450 ₽"; font.family: "Roboto"; font.pixelSize: 48 }
    }
}
)";

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QGuiApplication app(argc, argv);
    QQuickView view;
    QQmlComponent component(view.engine());
    component.setData(kScene, QUrl(QStringLiteral("qrc:/bare/Scene.qml")));
    auto* root = qobject_cast<QQuickItem*>(component.create());
    if (!root) {
        std::fprintf(stderr, "barequick: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    view.setContent(QUrl(), &component, root);
    view.resize(1024, 768);
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &app,
        [&] {
            std::printf("first frame shown after %lld ms\n",
                        static_cast<long long>(clock.elapsed()));
            std::fflush(stdout);
            QCoreApplication::quit();
        },
        Qt::SingleShotConnection);
    view.show();
    return app.exec();
}
