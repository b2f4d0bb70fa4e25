// Pictures that screens load by URL go through the shared on-disk picture cache: a second load
// (by another engine, another manager) is served from disk, the dish pictures' service finds
// the same file, and a picture that cannot be loaded leaves the Image in its error state with a
// log line. The engine loads only addresses our code allowed: any other is refused without a
// request.

#include <QBuffer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>

#include "UiTestSupport.h"
#include "app/services/assets/ServiceDishImages.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/shell/ApplicationRoot.h"
#include "ui/shell/EngineAddresses.h"
#include "ui/shell/ImageCacheNetworkFactory.h"

using namespace vitrel;
using support::registry::ServiceRegistry;
using ui::shell::ImageCacheNetworkFactory;

namespace {

QByteArray picture() {
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(QColor("#3366cc"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// "Image" is QQuickImageBase::Status.
enum Status { Null = 0, Ready = 1, Loading = 2, Error = 3 };

}  // namespace

class ImageCacheTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
    std::map<QString, int> m_requests;

    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }
    QString folder() const { return m_dir.path() + QStringLiteral("/image_cache"); }

    // One engine with its own manager from the factory, showing one Image; the picture's final
    // status. The Image keeps nothing in the process's picture memory, so each load asks the
    // network manager.
    int load(ImageCacheNetworkFactory& factory, const QString& source, bool allowed = true) {
        if (allowed) ui::shell::EngineAddresses::allow(QUrl(source));
        QQmlEngine engine;
        engine.setNetworkAccessManagerFactory(&factory);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import QtQuick.Window
            Window {
                property alias image: image
                width: 64; height: 48; visible: true
                Image { id: image; cache: false; asynchronous: true }
            })",
                          QUrl(QStringLiteral("qrc:/test/ImageWindow.qml")));
        std::unique_ptr<QObject> window(component.create());
        if (!window) {
            qWarning() << component.errorString();
            return -1;
        }
        auto* image = window->property("image").value<QQuickItem*>();
        image->setProperty("source", QUrl(source));
        if (!QTest::qWaitFor(
                [&] {
                    const int status = image->property("status").toInt();
                    return status == Ready || status == Error;
                },
                5000))
            return Loading;
        return image->property("status").toInt();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<QHttpServer>();
        const QByteArray png = picture();
        // Freshness as picture servers give it: none at all, an explicit lifetime, none kept, or
        // already expired ("Expires: 0", an old-style "Pragma: no-cache").
        const std::map<QString, std::pair<QByteArray, QByteArray>> freshness = {
            {"plain", {}},
            {"max-age", {"Cache-Control", "max-age=3600"}},
            {"no-store", {"Cache-Control", "no-store"}},
            {"no-cache", {"Cache-Control", "no-cache"}},
            {"expires-0", {"Expires", "0"}},
            {"pragma", {"Pragma", "no-cache"}}};
        for (const auto& [name, header] : freshness) {
            const QString path = QStringLiteral("/%1.png").arg(name);
            const QByteArray key = header.first;
            const QByteArray value = header.second;
            m_server->route(path, [this, path, png, key, value] {
                ++m_requests[path];
                QHttpServerResponse response("image/png", png);
                if (!key.isEmpty()) response.setHeader(key, value);
                return response;
            });
        }
        m_server->route("/garbage.png", [] {
            return QHttpServerResponse("image/png", QByteArray("not a picture"));
        });
        m_port = m_server->listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_port != 0);
    }

    void cleanup() {
        ui::shell::EngineAddresses::clear();
        ServiceRegistry::instance().reset();
        QDir(folder()).removeRecursively();
        m_requests.clear();
    }

    void secondLoadIsServedFromDisk_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("shared");
        QTest::newRow("no freshness given: kept") << "/plain.png" << 1 << true;
        QTest::newRow("max-age") << "/max-age.png" << 1 << true;
        QTest::newRow("no-store: never kept") << "/no-store.png" << 2 << false;
        QTest::newRow("no-cache: asked again") << "/no-cache.png" << 2 << true;
        QTest::newRow("Expires 0 (already expired): asked again") << "/expires-0.png" << 2 << true;
        QTest::newRow("Pragma no-cache: asked again") << "/pragma.png" << 2 << true;
    }
    void secondLoadIsServedFromDisk() {
        QFETCH(QString, path);
        QFETCH(int, requests);
        QFETCH(bool, shared);
        ImageCacheNetworkFactory factory(folder());
        QCOMPARE(load(factory, url(path)), int(Ready));
        QCOMPARE(load(factory, url(path)), int(Ready));
        QCOMPARE(m_requests[path], requests);

        // The dish pictures' service works on the same folder and finds the same file.
        app::services::ServiceDishImages dishes(
            folder().toStdString(), {.bus = std::make_shared<support::events::ToolsEventBus>(),
                                     .mode = {},
                                     .storedConcurrentFetches = {}});
        const auto cached = dishes.getFileFromCache(url(path).toStdString());
        QCOMPARE(cached.has_value(), shared);
        if (cached) QCOMPARE(cached->bytes, picture());
    }

    void pictureThatCannotBeLoadedEndsInError_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("logged");
        QTest::newRow("not found") << url("/nothing-here.png") << true;
        QTest::newRow("not a picture") << url("/garbage.png") << false;
        // A port nobody listens on.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        QTest::newRow("connection refused")
            << QStringLiteral("http://127.0.0.1:%1/dish.png").arg(port) << true;
    }
    void pictureThatCannotBeLoadedEndsInError() {
        QFETCH(QString, source);
        QFETCH(bool, logged);
        uitest::LogLines lines;
        ImageCacheNetworkFactory factory(folder());
        QCOMPARE(load(factory, source), int(Error));
        const std::string expected = "Ошибка при загрузке изображения: " + source.toStdString();
        if (logged) QTRY_COMPARE(lines.matching(expected).size(), std::size_t(1));
        // The engine and its loader are gone; a new one still works.
        QCOMPARE(load(factory, url("/plain.png")), int(Ready));
    }

    // An address nobody allowed (named by a text, an element, a brand) is refused by the
    // manager itself: no request, no cache entry, a warning line and no error report; the same
    // address loads once our code allowed it. Other schemes and methods are refused too.
    void engineLoadsOnlyAllowedAddresses_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("http") << url("/plain.png");
        QTest::newRow("same path, other query") << url("/plain.png?x=1");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1:%1/plain.png").arg(m_port);
    }
    void engineLoadsOnlyAllowedAddresses() {
        QFETCH(QString, source);
        uitest::LogLines lines;
        ImageCacheNetworkFactory factory(folder());
        ui::shell::EngineAddresses::allow(QUrl(url("/max-age.png")));  // another address
        QCOMPARE(load(factory, source, false), int(Error));
        QCOMPARE(m_requests["/plain.png"], 0);
        QTRY_COMPARE(lines.matching("QML engine request refused").size(), std::size_t(1));
        QVERIFY(lines.matching("Ошибка при загрузке изображения").empty());

        QCOMPARE(load(factory, url("/plain.png")), int(Ready));
        QCOMPARE(m_requests["/plain.png"], 1);
    }

    void mountedWindowUsesTheDishPicturesFolder() {
        uitest::UiEnvironment env;
        auto dishes = std::make_shared<app::services::ServiceDishImages>(
            folder().toStdString(), app::services::ServiceDishImages::Collaborators{
                                        .bus = std::make_shared<support::events::ToolsEventBus>(),
                                        .mode = {},
                                        .storedConcurrentFetches = {}});
        ServiceRegistry::instance().registerSingleton(dishes);
        ui::shell::ApplicationRoot root;
        QVERIFY(root.mountFailure(QStringLiteral("test")));
        auto* factory =
            dynamic_cast<ImageCacheNetworkFactory*>(root.engine()->networkAccessManagerFactory());
        QVERIFY(factory);
        QCOMPARE(factory->cacheFolder(), folder());
    }

    // Without a picture cache the engine is guarded all the same.
    void mountedWindowIsGuardedWithoutACache() {
        uitest::UiEnvironment env;
        ui::shell::ApplicationRoot root;
        QVERIFY(root.mountFailure(QStringLiteral("test")));
        auto* factory =
            dynamic_cast<ImageCacheNetworkFactory*>(root.engine()->networkAccessManagerFactory());
        QVERIFY(factory);
        QVERIFY(factory->cacheFolder().isEmpty());
    }
};

QTEST_MAIN(ImageCacheTest)
#include "imagecachetest.moc"
#include "support/events/ToolsEventBus.h"
