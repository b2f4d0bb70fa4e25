// Asset checks: the alias map of build_assets.json, missing and bad alias files, paths that
// leave the bundle, the preloader picture and the preset's promotional placeholder.

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "app/branding/design/BuildConfig.h"
#include "app/branding/design/ServiceMirvelBuildConfig.h"
#include "app/branding/design/ServiceMirvelDesign.h"
#include "app/services/assets/ServiceAssets.h"
#include "support/events/ToolsEventBus.h"
#include "support/logging/LoggerSetup.h"
#include "support/registry/ServiceRegistry.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RunTask.h"
#include "testsupport/SourcePaths.h"
#include "testsupport/TestFiles.h"

using namespace vitrel::app::services;
using vitrel::app::branding::BuildConfig;
using vitrel::app::branding::ServiceMirvelBuildConfig;
using vitrel::app::branding::ServiceMirvelDesign;
using vitrel::support::events::ToolsEventBus;
using vitrel::support::format::Json;
using vitrel::support::registry::ServiceRegistry;
using vitrel::testsupport::consoleBufferLines;
using vitrel::testsupport::run;

namespace {}  // namespace

class ServiceAssetsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString bundle() const { return m_dir->path() + "/assets"; }
    // The bundle root is the folder named assets inside the temporary folder, so the path
    // assets/basic/image_promo.png stands for basic/image_promo.png under that root.
    ServiceAssets make() const {
        return ServiceAssets(bundle().toStdString(), (m_dir->path() + "/data").toStdString());
    }

private Q_SLOTS:
    // The order matters: reset drops what the last test registered, and the services have to be in
    // place before a test calls make and init. The two lazy ones are built at their first get,
    // after which the test and the code under test share the same instance.
    void init() {
        auto& registry = ServiceRegistry::instance();
        registry.reset();
        vitrel::support::logging::registerLogger(false);
        registry.registerSingleton<ToolsEventBus>(std::make_shared<ToolsEventBus>());
        registry.registerLazySingleton<ServiceMirvelBuildConfig>(
            [] { return std::make_shared<ServiceMirvelBuildConfig>(); });
        registry.registerLazySingleton<ServiceMirvelDesign>(
            [] { return std::make_shared<ServiceMirvelDesign>(); });
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(vitrel::testsupport::writeFile(bundle() + "/basic/image_promo.png", "png"));
        QVERIFY(vitrel::testsupport::writeFile(bundle() + "/images/loader.gif", "gif"));
        // This file really exists, one level above the bundle. A refused path to it therefore
        // proves that the location was judged and not just that nothing was found.
        QVERIFY(vitrel::testsupport::writeFile(m_dir->path() + "/outside.png", "secret"));
    }
    void cleanup() { ServiceRegistry::instance().reset(); }

    void aliasesAnswerForTheirPaths() {
        // Three aliases for three outcomes: a file in the bundle, a file that is not there, and a
        // path that climbs out of the bundle to an existing file.
        QVERIFY(vitrel::testsupport::writeFile(bundle() + "/build_assets.json",
                                               "{\"promo\": \"assets/basic/image_promo.png\", "
                                               "\"gone\": \"assets/classic/image_promo.png\", "
                                               "\"escape\": \"assets/../outside.png\"}"));
        auto assets = make();
        run(assets.init());
        QVERIFY(assets.isInitialised());
        QVERIFY(assets.isAssetExists("promo"));
        // The answer is the same under the alias and under the path it stands for, for found files
        // and, two lines on, for absent ones.
        QVERIFY(assets.isAssetExists("assets/basic/image_promo.png"));
        QVERIFY(!assets.isAssetExists("gone"));
        QVERIFY(!assets.isAssetExists("assets/classic/image_promo.png"));
        QVERIFY(!assets.isAssetExists("escape"));
        QVERIFY(!assets.isAssetExists("unknown"));
        // One entry per alias. Asking for an unknown name, as just done, must not add another.
        QCOMPARE(assets.existence().size(), 3u);
        QVERIFY(!consoleBufferLines()
                     .filter("Ошибка при загрузке файла: assets/classic/image_promo.png. Файл не "
                             "существует или недоступен.")
                     .isEmpty());
        // A single absent picture is reported by its own message; this one is kept for an alias
        // file that cannot be used as a whole.
        QVERIFY(consoleBufferLines().filter("Failed load assets").isEmpty());

        // The second call only logs.
        run(assets.init());
        QVERIFY(consoleBufferLines().filter("Skip - already init").size() == 1);
        // A repeated init must neither check the files again into new entries nor empty the map.
        QCOMPARE(assets.existence().size(), 3u);
    }

    void badAliasFilesAreLoggedNotFatal_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("aliases");
        // The flag separates a file that does not exist from one that exists with nothing in it,
        // as both have an empty content here.
        QTest::newRow("missing") << QByteArray() << false << 0;
        QTest::newRow("empty") << QByteArray("  \n") << true << 0;
        QTest::newRow("malformed") << QByteArray("{\"promo\": \"assets/basic/") << true << 0;
        QTest::newRow("list") << QByteArray("[\"assets/basic/image_promo.png\"]") << true << 0;
        // One bad value discards the whole map: promo is valid and its file exists, yet no alias
        // may remain.
        QTest::newRow("value not text")
            << QByteArray("{\"promo\": \"assets/basic/image_promo.png\", \"n\": 1}") << true << 0;
        QTest::newRow("invalid utf-8") << QByteArray("{\"promo\": \"\xff\xfe\"}") << true << 0;
    }
    void badAliasFilesAreLoggedNotFatal() {
        QFETCH(QByteArray, content);
        QFETCH(bool, present);
        QFETCH(int, aliases);
        if (present)
            QVERIFY(vitrel::testsupport::writeFile(bundle() + "/build_assets.json", content));
        auto assets = make();
        run(assets.init());
        // The service counts as initialised even after a bad alias file, so callers that wait for
        // this state are not held up.
        QVERIFY(assets.isInitialised());
        QCOMPARE(int(assets.aliases().size()), aliases);
        QVERIFY(!assets.isAssetExists("promo"));
        const bool failed = !consoleBufferLines().filter("Failed load assets").isEmpty();
        // Whitespace alone is taken as an empty list of aliases and logs no failure. The other
        // five rows, the absent file among them, have to log one.
        QCOMPARE(failed, QByteArray(QTest::currentDataTag()) != "empty");
    }

    void preloaderPictureIsChecked() {
        auto config = BuildConfig::fromJson(
            Json::parse("{\"general_config\": {\"config\": {\"preloader_file\": "
                        "\"https://cdn.example.org/x/loader.gif\"}}}"));
        // The configuration is set before init runs, because init is where the picture's path is
        // worked out and checked.
        ServiceRegistry::instance().get<ServiceMirvelBuildConfig>()->setBuildConfig(config);
        auto assets = make();
        run(assets.init());
        // Only the last part of the address counts: loader.gif is looked up under assets/images,
        // where init() of this test class has put it.
        QVERIFY(assets.isAssetExists("assets/images/loader.gif"));
    }

    void promoPlaceholderFollowsThePreset_data() {
        QTest::addColumn<QString>("preset");
        QTest::newRow("basic") << "basic";
        QTest::newRow("classic") << "classic";
        QTest::newRow("modern") << "modern";
    }
    void promoPlaceholderFollowsThePreset() {
        QFETCH(QString, preset);
        ServiceRegistry::instance().get<ServiceMirvelDesign>()->setDesignConfigType(
            preset.toStdString());
        // The function is static and takes no preset, so the choice reaches it through the design
        // service in the registry. Cutting the seven characters of "assets/" off the path gives,
        // for basic, basic/image_promo.png, which is then sought in the repository's own folder.
        const QString path = QString::fromStdString(ServiceAssets::designedAssetImagePromo());
        QCOMPARE(path, "assets/" + preset + "/image_promo.png");
        // The repository's bundle carries every placeholder.
        QVERIFY(QFile::exists(vitrel::testsupport::assetsDir() + u'/' + path.mid(7)));
    }

    // Every file the bundled brand names is in the bundle: the alias list, and every asset path
    // of the build configuration.
    void bundledBrandNamesOnlyFilesItShips() {
        const QString folder = vitrel::testsupport::assetsDir();
        // This test reads the real bundle in place of the temporary one; only the data folder
        // stays temporary.
        auto assets = ServiceAssets(folder.toStdString(), (m_dir->path() + "/data").toStdString());
        run(assets.init());
        QFile aliasFile(folder + "/build_assets.json");
        QVERIFY(aliasFile.open(QIODevice::ReadOnly));
        // The alias file is parsed here a second time, apart from the service, so that an alias
        // the service dropped is noticed instead of simply not being asked for.
        const Json aliases = Json::parse(aliasFile.readAll().toStdString());
        for (const auto& [name, path] : aliases.items())
            QVERIFY2(assets.isAssetExists(name), (name + " -> " + path.get<std::string>()).c_str());

        QFile configFile(folder + "/build_config.json");
        QVERIFY(configFile.open(QIODevice::ReadOnly));
        // The vector only borrows its pointers. The next line hands the one allocated object to
        // root, which owns the whole tree and has to outlive the walk, as its texts are read again
        // further down.
        std::vector<const Json*> pending{new Json(Json::parse(configFile.readAll().toStdString()))};
        const std::unique_ptr<const Json> root(pending.front());
        // Walks the tree with a list of pending nodes instead of recursion, so the depth of the
        // configuration does not matter. The addresses of the children stay valid because nothing
        // changes the tree meanwhile.
        while (!pending.empty()) {
            const Json* node = pending.back();
            pending.pop_back();
            if (node->is_structured()) {
                for (const auto& child : *node) pending.push_back(&child);
            } else if (node->is_string() && node->get<std::string>().rfind("assets/", 0) == 0) {
                // Only strings that begin with "assets/" count as paths. The same seven characters
                // are then cut off, since folder already is the assets folder.
                const auto path = node->get<std::string>();
                QVERIFY2(QFile::exists(folder + "/" + QString::fromStdString(path.substr(7))),
                         path.c_str());
            }
        }

        // The paid dialog's title and its thank-you line below it say different things.
        QFile table(folder + "/translate.txt");
        // Text mode turns Windows line ends into plain ones, so no carriage return clings to the
        // last column and spoils the comparison.
        QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
        QString thanks;
        for (const QString& line : QString::fromUtf8(table.readAll()).split('\n')) {
            // The tab belongs to the search text, so a longer key with the same beginning is not
            // taken for this one. The text is the second column, and a later line with the same
            // key would win.
            if (line.startsWith("dialogPaymentSuccessMessageAnonym\t"))
                thanks = line.section('\t', 1, 1);
        }
        // Without this check a renamed key would leave thanks empty, and the comparison below
        // would pass without comparing anything.
        QVERIFY(!thanks.isEmpty());
        const auto& texts = (*root)["texts_model"];
        if (const auto title = texts.find("dialogPaymentSuccessTitle"); title != texts.end()) {
            // The title may be one text or an object with several. A single text is wrapped into
            // an object with one entry so that the same loop serves both forms.
            for (const auto& text : title->is_object() ? *title : Json::object({{"", *title}}))
                QVERIFY(QString::fromStdString(text.get<std::string>()) != thanks);
        }
    }

    void disposeEndsTheSubscription() {
        // The test holds its own pointer to the bus, so the count can still be read after the
        // service is gone.
        auto bus = ServiceRegistry::instance().get<ToolsEventBus>();
        {
            auto assets = make();
            run(assets.init());
            QCOMPARE(bus->subscriberCount(), 1u);
            // The subscription has to end at this call and not merely with the object, which is
            // still alive when the count is read.
            assets.onDispose();
            QCOMPARE(bus->subscriberCount(), 0u);
        }
        // The destructor runs after onDispose here, so ending a subscription that has already
        // ended has to be harmless.
        QCOMPARE(bus->subscriberCount(), 0u);
    }
};

// File checks need no window system, so a plain core application is enough.
QTEST_GUILESS_MAIN(ServiceAssetsTest)
#include "serviceassetstest.moc"
