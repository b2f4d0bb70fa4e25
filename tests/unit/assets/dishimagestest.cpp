// Dish pictures: background colour per "background_dish" mode, fetch through the disk cache,
// the loaded event, and the concurrency preference.

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QHttpServerResponse>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "app/services/assets/EventDishImageLoaded.h"
#include "app/services/assets/ServiceDishImages.h"
#include "support/events/ToolsEventBus.h"
#include "support/logging/LoggerSetup.h"
#include "support/registry/ServiceRegistry.h"
#include "testsupport/LocalHttpServer.h"
#include "testsupport/RunTask.h"

using namespace vitrel::app::services;
using vitrel::support::events::ToolsEventBus;
using vitrel::support::registry::ServiceRegistry;
using vitrel::testsupport::LocalHttpServer;
using vitrel::testsupport::run;

using Mode = std::optional<std::string>;
using Color = std::optional<std::uint32_t>;
// Test columns carry their values through Qt's meta-type system, which has to know these optional
// types. They let a row tell an absent value from an empty string.
Q_DECLARE_METATYPE(Mode)
Q_DECLARE_METATYPE(Color)

namespace {

constexpr std::uint32_t kLeft = 0xff102030;
// An alpha of 0x80 shows that transparency survives saving, decoding and sampling. A fully opaque
// colour could not.
constexpr std::uint32_t kRight = 0x80405060;

// A 4×3 picture: bottom-left and bottom-right pixels in their own colours, the rest white.
QByteArray picture() {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Rows count from the top, so y = 2 is the bottom one of three and x = 3 the last of four
    // columns. A sample taken elsewhere gives white and fails the comparison.
    image.setPixel(0, 2, kLeft);
    image.setPixel(3, 2, kRight);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

// The server and the cache folder live for the whole run, while the registry, the event bus and
// the event counters are renewed before each test. Every test therefore uses picture names of its
// own, since a name fetched earlier would be answered from disk.
class DishImagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalHttpServer> m_server;
    QTemporaryDir m_dir;
    // Counts requests that reached the dish route. It is not cleared between tests, so compare it
    // with a value taken shortly before.
    int m_served = 0;
    Mode m_mode;
    int m_events = 0;
    std::string m_lastEvent;

    std::string url(const char* path) const { return m_server->url(path); }
    // Builds a fresh service over the shared cache folder: files fetched earlier remain, colours
    // do not. The mode is read through a callback, so changing m_mode affects a service already
    // built. The bus is looked up in the registry, which init() must have filled.
    std::unique_ptr<ServiceDishImages> make() {
        return std::make_unique<ServiceDishImages>(
            (m_dir.path() + "/image_cache").toStdString(),
            ServiceDishImages::Collaborators{
                .bus = vitrel::support::registry::locate<ToolsEventBus>(),
                .mode = [this] { return m_mode; },
                .storedConcurrentFetches = {}});
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_server = std::make_unique<LocalHttpServer>();
        // Any name under /dish/ gets the same picture, so tests can invent as many addresses as
        // they need.
        m_server->route("/dish/<arg>.png", [this](const QString&) {
            ++m_served;
            QHttpServerResponse response("image/png", picture());
            // An hour of freshness lets a repeated fetch be answered from disk without asking the
            // server again.
            response.setHeader("Cache-Control", "max-age=3600");
            return response;
        });
        // The request succeeds and claims to be a PNG, so the failure can show only when the bytes
        // are decoded.
        m_server->route("/broken.png", [] {
            return QHttpServerResponse("image/png", QByteArray("not a picture"));
        });
        QVERIFY(m_server->listen());
    }

    void init() {
        auto& registry = ServiceRegistry::instance();
        // The reset comes first because it would also remove the logger and the bus registered
        // below.
        registry.reset();
        vitrel::support::logging::registerLogger(false);
        auto bus = std::make_shared<ToolsEventBus>();
        registry.registerSingleton<ToolsEventBus>(bus);
        m_events = 0;
        m_lastEvent.clear();
        bus->subscribe<EventDishImageLoaded>([this](const EventDishImageLoaded& e) {
            ++m_events;
            m_lastEvent = e.url;
        });
    }
    void cleanup() { ServiceRegistry::instance().reset(); }

    // Each row gives the colour known before the fetch, the one known after it, and the number of
    // loaded events.
    void colourByMode_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<Color>("before");
        QTest::addColumn<Color>("after");
        QTest::addColumn<int>("events");
        QTest::newRow("none") << Mode() << Color() << Color() << 0;
        QTest::newRow("empty") << Mode("") << Color() << Color() << 0;
        QTest::newRow("default") << Mode("default") << Color() << Color() << 0;
        QTest::newRow("color_left") << Mode("color_left") << Color() << Color(kLeft) << 1;
        QTest::newRow("color_right") << Mode("color_right") << Color() << Color(kRight) << 1;
        // An explicit colour needs no picture: it is known before the fetch and posts no event.
        // Six digits get full opacity, so 112233 becomes 0xff112233, and the leading # may be left
        // out.
        QTest::newRow("explicit") << Mode("#ff112233") << Color(0xff112233) << Color(0xff112233)
                                  << 0;
        QTest::newRow("explicit six digits")
            << Mode("112233") << Color(0xff112233) << Color(0xff112233) << 0;
        QTest::newRow("bad colour") << Mode("#zz11") << Color() << Color() << 0;
    }
    void colourByMode() {
        QFETCH(Mode, mode);
        QFETCH(Color, before);
        QFETCH(Color, after);
        QFETCH(int, events);
        m_mode = mode;
        auto service = make();
        // The row's tag goes into the file name, so one row's cached picture cannot answer for
        // another.
        const std::string image = url("/dish/") + QTest::currentDataTag() + ".png";
        QCOMPARE(service->getColor(image), before);
        const DishImageFile file = run(service->getImageFile(image));
        QVERIFY(!file.bytes.isEmpty());
        QCOMPARE(service->getColor(image), after);
        QCOMPARE(m_events, events);
        if (events) QCOMPARE(m_lastEvent, image);
        // A second fetch of the same picture comes from the disk cache and posts nothing more.
        const int served = m_served;
        const DishImageFile again = run(service->getImageFile(image));
        QVERIFY(again.fromCache);
        // An unchanged request count confirms the cache flag from the server's side.
        QCOMPARE(m_served, served);
        QCOMPARE(m_events, events);
        QCOMPARE(service->queueLength(), 0);
    }

    void switchingModeEmptiesColours() {
        m_mode = "color_left";
        auto service = make();
        const std::string image = url("/dish/switch.png");
        run(service->getImageFile(image));
        QCOMPARE(service->getColor(image), Color(kLeft));
        m_mode = "color_right";
        // The colour kept for the left corner must not be shown under the new mode, so the lookup
        // is empty until the picture is fetched again.
        QCOMPARE(service->getColor(image), Color());
        // The picture is cached on disk, the colour is taken again for the new mode.
        run(service->getImageFile(image));
        QCOMPARE(service->getColor(image), Color(kRight));
        // One event per mode: a fetch answered from disk still posts when it brings a new colour,
        // unlike a repeat under the same mode.
        QCOMPARE(m_events, 2);
        service->clearCache();
        QCOMPARE(service->getColor(image), Color());
    }

    // The colour of a new picture is taken off the UI thread: the event loop keeps running
    // while it is decoded, and the event follows once it is there.
    void colourIsDecodedInTheBackground() {
        // Four million pixels give the decoder enough work for a blocked event loop to be noticed.
        QImage big(2000, 2000, QImage::Format_ARGB32);
        big.fill(kLeft);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        big.save(&buffer, "PNG");
        bool ticked = false;
        // A zero timer fires only from a running event loop, and this test enters one nowhere but
        // in run(), so it has to be armed beforehand.
        QTimer::singleShot(0, [&ticked] { ticked = true; });
        QCOMPARE(run(ServiceDishImages::extractColorInBackground(bytes, true)), kLeft);
        // The loop ran a timer while the picture was decoded elsewhere.
        QVERIFY(ticked);
        QVERIFY(run(ServiceDishImages::decodesInBackground(bytes)));
        QVERIFY(!run(ServiceDishImages::decodesInBackground(QByteArray("no picture"))));
    }

    // Colours are kept for at most kColorCacheLimit pictures; the least recently asked for go.
    void colourCacheIsBounded() {
        m_mode = "color_left";
        auto service = make();
        const std::string first = url("/dish/lru-first.png");
        run(service->getImageFile(first));
        // Together with the first picture, the loop loads ten more than the limit, so ten colours
        // have to go: lru-1 to lru-10.
        for (std::size_t i = 1; i < ServiceDishImages::kColorCacheLimit + 10; ++i) {
            run(service->getImageFile(url("/dish/lru-") + std::to_string(i) + ".png"));
            // The first picture stays on screen: its colour is asked for at every build.
            QCOMPARE(service->getColor(first), Color(kLeft));
        }
        QCOMPARE(service->colorCacheSize(), ServiceDishImages::kColorCacheLimit);
        QCOMPARE(service->getColor(first), Color(kLeft));
        QCOMPARE(service->getColor(url("/dish/lru-1.png")), Color());  // least recently used
        QCOMPARE(service->queueLength(), 0);
    }

    void failedFetches_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("undecodable") << "/broken.png";
        // No route matches this path, so the server itself refuses it.
        QTest::newRow("not found") << "/missing.png";
    }
    void failedFetches() {
        QFETCH(QString, path);
        m_mode = "color_right";
        auto service = make();
        const std::string image = url(path.toUtf8().constData());
        QVERIFY_THROWS_EXCEPTION(DishImageError, run(service->getImageFile(image)));
        // A failed fetch must give its place in the queue back, or repeated failures would in time
        // block all later pictures.
        QCOMPARE(service->queueLength(), 0);
        QCOMPARE(service->getColor(image), Color());
        QCOMPARE(m_events, 0);
    }

    void extractColourOfEveryFormat_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << QByteArray("PNG");
        QTest::newRow("bmp") << QByteArray("BMP");
    }
    void extractColourOfEveryFormat() {
        QFETCH(QByteArray, format);
        // This format has no transparency, so the expected colours carry a full alpha. The two
        // sampled pixels are in the bottom row, y = 1, with black above them.
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(0xff000000);
        image.setPixel(0, 1, 0xffaabbcc);
        image.setPixel(1, 1, 0xff010203);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, format.constData()));
        // Both formats are lossless, which permits an exact comparison. The flag selects the left
        // corner when true and the right one when false.
        QCOMPARE(ServiceDishImages::extractColor(bytes, true), 0xffaabbccu);
        QCOMPARE(ServiceDishImages::extractColor(bytes, false), 0xff010203u);
        QVERIFY_THROWS_EXCEPTION(DishImageError,
                                 ServiceDishImages::extractColor(QByteArray(), true));
    }

    // The stored text counts only if all of it is a whole number that fits an int. "4x" must not
    // pass as 4, and 99999999999 lies beyond 2147483647, so both give the default of 10.
    void concurrencyPreference_data() {
        QTest::addColumn<Mode>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("absent") << Mode() << 10;
        QTest::newRow("empty") << Mode("") << 10;
        QTest::newRow("number") << Mode("4") << 4;
        QTest::newRow("text") << Mode("many") << 10;
        QTest::newRow("trailing text") << Mode("4x") << 10;
        QTest::newRow("real") << Mode("2.5") << 10;
        QTest::newRow("too large") << Mode("99999999999") << 10;
    }
    void concurrencyPreference() {
        QFETCH(Mode, stored);
        QFETCH(int, expected);
        QCOMPARE(ServiceDishImages::parseConcurrentFetches(stored), expected);
    }

    void concurrencySettingNotifiesOnChange() {
        auto service = make();
        QCOMPARE(service->concurrentFetches(), 10);
        QSignalSpy spy(service.get(), &ServiceDishImages::concurrentFetchesChanged);
        // Setting the value already in force must stay silent. Only the change to 3 is signalled,
        // hence a count of one.
        service->setConcurrentFetches(10);
        service->setConcurrentFetches(3);
        QCOMPARE(spy.count(), 1);
        // Read by name through the meta-object, the way QML reaches it, so renaming the property
        // fails here.
        QCOMPARE(service->property("concurrentFetches").toInt(), 3);
    }
};

// QImage reads and writes pictures without a window system, so a core application is enough.
QTEST_GUILESS_MAIN(DishImagesTest)
#include "dishimagestest.moc"
