// Pictures of the context reach the screens through one provider backed by the dish pictures'
// service: a picture is downloaded once however many items ask for it, its colour is taken and
// EventDishImageLoaded posted from that same load, a second engine finds it on disk, addresses
// survive QML's encoding, and only http(s) addresses are fetched.

#include <QBuffer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>

#include "UiTestSupport.h"
#include "app/services/assets/EventDishImageLoaded.h"
#include "app/services/assets/ServiceDishImages.h"
#include "support/events/ToolsEventBus.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/shell/PictureImageProvider.h"

using namespace vitrel;
using support::registry::ServiceRegistry;
using ui::shell::PictureFetches;
using ui::shell::PictureImageProvider;

namespace {

// A plate on a background; the bottom-right pixel is the background.
QByteArray dishPicture(QColor background) {
    // The ellipse lies within x 30 to 90 and y 15 to 75 of the 120x90 image, so the corners keep
    // the exact background colour, which the tests later compare bit for bit with getColor().
    QImage image(120, 90, QImage::Format_ARGB32);
    image.fill(background);
    QPainter p(&image);
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(30, 15, 60, 60));
    // The painter has to let go of the image before it is encoded below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Same values as QQuickImageBase::Status, because show() reads the "status" property of each Image
// as a plain int.
enum Status { Null = 0, Ready = 1, Loading = 2, Error = 3 };

// Records the id the engine hands to a provider, to see what QML's address turns into.
class EchoProvider : public QQuickImageProvider {
public:
    // The Image type makes the engine call requestImage() instead of the pixmap or texture
    // variants.
    EchoProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize*, const QSize&) override {
        last = id;
        // A valid one-pixel picture lets the load succeed, so QML prints no warning about it.
        QImage image(1, 1, QImage::Format_ARGB32);
        image.fill(Qt::black);
        return image;
    }
    // Stays empty until the engine has asked once, which is what addressStandsForTheUrl() waits
    // for.
    QString last;
};

}  // namespace

// The server and the temporary folder live for the whole run. The UI environment, the picture
// service and its cache folder are made anew around each test function, so request counts start
// from zero with nothing on disk.
class PictureTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
    // Requests per path, counted by the route handlers. A path without a route, such as
    // /missing.png, is not counted, and asking for an unknown key gives 0.
    std::map<QString, int> m_requests;
    std::unique_ptr<uitest::UiEnvironment> m_ui;
    std::shared_ptr<app::services::ServiceDishImages> m_dishes;

    // Needs the port that initTestCase() obtains; the _data functions run after it, so they may
    // call this too.
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }

    // Items showing `sources` in a window of a fresh engine (with the provider); their statuses
    // once none is loading.
    QList<int> show(const QStringList& sources) {
        // Declared before the component and the window, so it is destroyed after them: QML objects
        // must not outlive their engine.
        QQmlEngine engine;
        PictureImageProvider::install(&engine);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        // `cache: false` keeps QML's own pixmap cache out of the way, so each Image asks the
        // provider. Without it, three equal addresses could share one pixmap inside QML and the
        // download count would say nothing about the service.
        component.setData(R"(
            import QtQuick
            import QtQuick.Window
            import Vitrel.Ui
            Window {
                property var urls: []
                property alias images: repeater
                width: 64; height: 48; visible: true
                Repeater {
                    id: repeater
                    model: urls
                    Image { required property string modelData; cache: false; source: Pictures.source(modelData) }
                }
            })",
                          QUrl(QStringLiteral("qrc:/test/Pictures.qml")));
        std::unique_ptr<QObject> window(component.create());
        // An empty list matches none of the expected ones, so a QML error fails the caller's
        // comparison.
        if (!window) {
            qWarning() << component.errorString();
            return {};
        }
        // Setting the model after creation makes the Repeater build one Image per address,
        // duplicates included.
        window->setProperty("urls", sources);
        auto* repeater = qvariant_cast<QQuickItem*>(window->property("images"));
        const auto statuses = [&] {
            QList<int> out;
            for (int i = 0; i < sources.size(); ++i) {
                QQuickItem* image = nullptr;
                QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem*, image),
                                          Q_ARG(int, i));
                // -1 stands for a delegate the Repeater has not made yet; the wait below treats it
                // like Loading.
                out << (image ? image->property("status").toInt() : -1);
            }
            return out;
        };
        (void)QTest::qWaitFor(
            [&] { return !statuses().contains(Loading) && !statuses().contains(-1); }, 5000);
        // The result of the wait is ignored on purpose: after 5 seconds the list still holds
        // Loading or -1, and the caller's comparison shows which item hung.
        return statuses();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<QHttpServer>();
        for (const auto& [path, colour] : std::map<QString, QColor>{
                 {"/red.png", QColor("#c0392b")}, {"/green.png", QColor("#1e8449")}}) {
            const QByteArray png = dishPicture(colour);
            // The handler runs long after the loop has ended, so path and picture are captured by
            // value. It counts before answering, so a request is recorded whatever becomes of its
            // reply.
            m_server->route(path, [this, path = path, png] {
                ++m_requests[path];
                return QHttpServerResponse("image/png", png);
            });
        }
        // A successful answer with an image content type but unusable bytes: the failure has to
        // come from decoding, not from the transfer.
        m_server->route("/garbage.png", [this] {
            ++m_requests["/garbage.png"];
            return QHttpServerResponse("image/png", QByteArray("not a picture"));
        });
        // Port 0 lets the system pick a free one, so parallel runs don't collide; a result of 0
        // means that listening failed.
        m_port = m_server->listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_port != 0);
    }

    void init() {
        m_ui = std::make_unique<uitest::UiEnvironment>();
        // The "color_right" mode goes with dishPicture(): the colour the tests expect is the
        // plate's background.
        m_dishes = std::make_shared<app::services::ServiceDishImages>(
            (m_dir.path() + QStringLiteral("/cache")).toStdString(),
            app::services::ServiceDishImages::Collaborators{
                .bus = vitrel::support::registry::locate<vitrel::support::events::ToolsEventBus>(),
                .mode = [] { return std::optional<std::string>("color_right"); },
                .storedConcurrentFetches = {}});
        ServiceRegistry::instance().registerSingleton(m_dishes);
    }
    void cleanup() {
        // A fetch still running could finish while its service is being torn down, so wait for all
        // of them first.
        QTRY_COMPARE(PictureFetches::instance().running(), std::size_t(0));
        m_dishes.reset();
        m_ui.reset();
        // With the files left behind, the next test would find its picture on disk and count no
        // request.
        QDir(m_dir.path() + QStringLiteral("/cache")).removeRecursively();
        m_requests.clear();
    }

    // Three items asking for one picture at once, a second picture beside them, then another
    // engine: each picture is fetched once, its colour is known and announced once.
    void onePictureOneDownloadOneColour() {
        int announced = 0;
        std::string announcedUrl;
        // Listening starts before the first show(), so no announcement of these loads can be
        // missed.
        auto subscription = ServiceRegistry::instance()
                                .get<support::events::ToolsEventBus>()
                                ->listen<app::services::EventDishImageLoaded>(
                                    [&](const app::services::EventDishImageLoaded& e) {
                                        ++announced;
                                        announcedUrl = e.url;
                                    });
        const QString red = url("/red.png");
        const QString green = url("/green.png");
        // Four Images but two addresses, hence one request per path and two announcements in all.
        QCOMPARE(show({red, red, red, green}), (QList<int>{Ready, Ready, Ready, Ready}));
        QCOMPARE(m_requests["/red.png"], 1);
        QCOMPARE(m_requests["/green.png"], 1);
        QCOMPARE(announced, 2);
        // rgba() puts an opaque alpha in front: #c0392b becomes 0xffc0392b, the form the service
        // stores.
        QCOMPARE(m_dishes->getColor(red.toStdString()),
                 std::optional<std::uint32_t>(QColor("#c0392b").rgba()));
        QCOMPARE(m_dishes->getColor(green.toStdString()),
                 std::optional<std::uint32_t>(QColor("#1e8449").rgba()));

        // A new engine shows the picture again, yet the counters stay where they were: no second
        // request and no second announcement.
        QCOMPARE(show({red}), (QList<int>{Ready}));
        QCOMPARE(m_requests["/red.png"], 1);
        QCOMPARE(announced, 2);
    }

    void failuresEndInError_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("served");  // the path the server sees, or empty
        // The server has no route for this path, so its 404 is not counted and the served column
        // stays empty.
        QTest::newRow("not found") << url("/missing.png") << "";
        QTest::newRow("not a picture") << url("/garbage.png") << "/garbage.png";
        // The file may well exist on the machine; its address has to be refused all the same.
        QTest::newRow("a local file") << QStringLiteral("file:///etc/hostname") << "";
        QTest::newRow("no scheme") << QStringLiteral("red.png") << "";
        QTest::newRow("another scheme")
            << QStringLiteral("ftp://127.0.0.1:%1/red.png").arg(m_port) << "";
        // The scheme is an accepted one, but there is no host to ask.
        QTest::newRow("no host") << QStringLiteral("http:///red.png") << "";
    }
    void failuresEndInError() {
        QFETCH(QString, source);
        QFETCH(QString, served);
        QCOMPARE(show({source}), (QList<int>{Error}));
        // Exactly one request: an undecodable answer is not asked for again.
        if (!served.isEmpty()) QCOMPARE(m_requests[served], 1);
        // These addresses were refused or answered with 404. None of them may reach /red.png, and
        // each leaves a message under the address as it was given.
        if (served.isEmpty()) {
            QCOMPARE(m_requests["/red.png"], 0);
            QVERIFY(!PictureFetches::instance().lastError(source).isEmpty());
        }
        // Nothing stuck: a good picture still comes.
        QCOMPARE(show({url("/green.png")}), (QList<int>{Ready}));
    }

    // The provider reads back exactly the URL QML was given, while the address the engine sees
    // (and prints in its own warnings) carries no part of it.
    void addressStandsForTheUrl_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("plain") << "http://cdn.example/dish.png";
        // Decoding %2F or turning the plus into a blank would yield a different URL, so the round
        // trip has to keep both as written.
        QTest::newRow("signed query")
            << "https://cdn.example/i?w=300&access_token=s3cr3t&sig=a%2Fb+c";
        // The escaped blank must come back neither as a real blank nor as %2520.
        QTest::newRow("escaped blank") << "http://cdn.example/my%20dish.png";
        QTest::newRow("cyrillic") << "http://cdn.example/блюдо дня.png";
        QTest::newRow("fragment and port") << "http://127.0.0.1:8080/a/b.png#x";
    }
    void addressStandsForTheUrl() {
        QFETCH(QString, address);
        QQmlEngine engine;
        // addImageProvider() hands ownership to the engine, so nothing here deletes the provider
        // and it stays valid as long as the engine does.
        auto* echo = new EchoProvider;
        // Registered under the real provider's id, so the address built by Pictures.source() ends
        // up here.
        engine.addImageProvider(QLatin1String(PictureImageProvider::providerId), echo);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Vitrel.Ui
            Image { property string address; source: Pictures.source(address) })",
                          QUrl(QStringLiteral("qrc:/test/Echo.qml")));
        // The address is set before the source binding is first evaluated; otherwise the first id
        // recorded could belong to an empty address.
        std::unique_ptr<QObject> image(
            component.createWithInitialProperties({{"address", address}}));
        QVERIFY2(image, qPrintable(component.errorString()));
        QTRY_VERIFY(!echo->last.isEmpty());
        QCOMPARE(PictureImageProvider::urlOfId(echo->last), address);
        const QString source = image->property("source").toUrl().toString();
        // Each address in the table has either "cdn" or "127.0" in its host, so these two checks
        // cover every row.
        QVERIFY2(!source.contains(QLatin1String("cdn")) && !source.contains(QLatin1String("127.0")),
                 qPrintable(source));
        // One URL gives the same source each time, so a binding evaluated again does not look like
        // a new picture.
        QCOMPARE(PictureImageProvider::source(address), PictureImageProvider::source(address));
        // An id that does not parse gives an empty URL.
        QCOMPARE(PictureImageProvider::urlOfId(QStringLiteral("not-a-number")), QString());
    }
};

QTEST_MAIN(PictureTest)
#include "picturetest.moc"
