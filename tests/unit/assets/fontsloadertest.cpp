// Font loader: family collection, the choice of source (declared, bundle, documents folder),
// registration of real and broken font files, the debug-source download and the axis mapping.

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>
#include <QtTest>

#include "app/branding/design/AppBuilderException.h"
#include "app/branding/design/BuildConfig.h"
#include "app/branding/fonts/FontsLoader.h"
#include "support/logging/LoggerSetup.h"
#include "support/registry/ServiceRegistry.h"
#include "testsupport/LocalHttpServer.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RunTask.h"
#include "testsupport/SourcePaths.h"
#include "testsupport/TestFiles.h"

using namespace vitrel::app::branding;
using vitrel::support::format::Json;
using vitrel::support::format::JsonFormatError;
using vitrel::support::registry::ServiceRegistry;
using vitrel::testsupport::consoleBufferLines;
using vitrel::testsupport::run;

namespace {

// Answers with an empty array when the font file cannot be opened, which lets a test skip itself
// instead of failing on a build without the bundle's fonts.
QByteArray roboto() {
    QFile in(QStringLiteral(VITREL_BUNDLE_FONTS "/Roboto-Regular.ttf"));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The families sit at three levels: general config, localization, and the brands inside the
// localization. BundleSans stands twice, to show that a repeat is dropped. The other names are
// picked by where familiesAreRegisteredFromTheFirstSource puts them: LocalSans has a file in the
// documents folder, Declared is covered by the manifest, Broken has a file that is no font, and
// Nowhere has no source at all.
BuildConfig configWithFamilies() {
    return BuildConfig::fromJson(Json::parse(R"({
      "general_config": {"config": {
        "design_config_basic": {"small": {"size": 12.0, "font_family": "BundleSans"}},
        "design_config_classic": {"title": {"size": 20.0, "font_family": "BundleSans"}}
      }},
      "localizations": [{"name": "ru", "config": {
        "design_config_modern": {"small": {"size": 12.0, "font_family": "LocalSans"}}
      }, "brands": [{"name": "b", "config": {
        "design_config_basic": {"medium": {"size": 14.0, "font_family": "Declared"}},
        "design_config_modern": {"medium": {"size": 14.0, "font_family": "Broken"}}
      }}, {"name": "c", "config": {
        "design_config_classic": {"medium": {"size": 14.0, "font_family": "Nowhere"}}
      }}]}]
    })"));
}

// An unreadable file gives a marker text, not an empty array, so a comparison can tell a lost file
// from an empty one.
QByteArray readFile(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
}

// A file server that speaks only TLS, with the test certificate of 127.0.0.1 trusted.
std::unique_ptr<vitrel::testsupport::LocalHttpServer> tlsFontServer() {
    QFile certFile(vitrel::testsupport::fixturePath("design/test_server_cert.pem"));
    QFile keyFile(vitrel::testsupport::fixturePath("design/test_server_key.pem"));
    // A null result tells the caller that the fixture could not be set up; both users check it
    // with QVERIFY before they ask for the port.
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) return nullptr;
    const QSslCertificate cert(&certFile, QSsl::Pem);
    // The algorithm is given explicitly and has to match the PEM file: a key of another kind would
    // load as a null key and the TLS setup would have nothing to sign with.
    const QSslKey key(&keyFile, QSsl::Ec, QSsl::Pem);
    // Starting from the current default keeps the authorities already trusted; the test
    // certificate is added to them.
    QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
    trust.addCaCertificate(cert);
    // This default is process-wide and is taken over by connections made later, so it has to be
    // set before the loader sends its first request.
    QSslConfiguration::setDefaultConfiguration(trust);
    auto server = std::make_unique<vitrel::testsupport::LocalHttpServer>();
    // Whatever name follows /fonts/ gets the same body. That body is plain text, so the tests
    // built on it prove which bytes are stored and where, not that a font loads.
    server->route("/fonts/<arg>", [](const QString&) {
        return QHttpServerResponse("font/ttf", QByteArray("new font data"));
    });
    // The certificate goes in before the port opens, so that a client asking over plain HTTP gets
    // no usable answer.
    server->server().sslSetup(cert, key);
    if (!server->listen()) return nullptr;
    return server;
}

}  // namespace

class FontsLoaderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString bundle() const { return m_dir->path() + "/assets"; }
    QString documents() const { return m_dir->path() + "/data"; }
    // Builds a new loader per call. Tests call it several times over the same two folders, so what
    // they share between calls is the files on disk and the process-wide font tables, not the
    // loader object.
    FontsLoader make() const {
        return FontsLoader(bundle().toStdString(), documents().toStdString());
    }

private Q_SLOTS:
    // Runs before each test function and, for data-driven tests, before each row. The registry is
    // emptied first and the logger registered after it, because the log checks read the console
    // buffer and a later reset would drop the logger again.
    void init() {
        ServiceRegistry::instance().reset();
        vitrel::support::logging::registerLogger(false);
        // Replacing the pointer destroys the previous temporary folder together with its files, so
        // no test sees the fonts or manifests of the one before.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Only the documents folder is made here. The bundle folder comes into being when a test
        // puts a file there, so tests that don't do so run without a bundle.
        QDir().mkpath(documents());
    }
    void cleanup() { ServiceRegistry::instance().reset(); }

    void familiesAreCollectedOnceInOrder() {
        const auto families = FontsLoader::collectFamilies(configWithFamilies());
        // The order is that of the first appearance: BundleSans from the general config, LocalSans
        // from the localization, Declared and Broken from brand b, Nowhere from brand c. The
        // second BundleSans adds nothing.
        QCOMPARE(families, (std::vector<std::string>{"BundleSans", "LocalSans", "Declared",
                                                     "Broken", "Nowhere"}));
        // The list starts with a family already in it, to show that extraction appends to what it
        // is given. Inner is added, the nested BundleSans is recognised as a repeat, and the
        // number 5 under font_family is passed over without an error.
        std::vector<std::string> list{"BundleSans"};
        // Lists are not walked; texts under other keys are no families.
        FontsLoader::extractFontFamilies(
            list,
            Json::parse(
                R"({"a": {"font_family": "Inner", "b": {"font_family": "BundleSans"}}, "c": [{"font_family": "InList"}],
                "font_family": 5, "name": "x"})"));
        QCOMPARE(list, (std::vector<std::string>{"BundleSans", "Inner"}));
    }

    void familiesAreRegisteredFromTheFirstSource() {
        const QByteArray font = roboto();
        if (font.isEmpty()) QSKIP("The bundle's fonts are not in the build folder");
        QVERIFY(vitrel::testsupport::writeFile(bundle() + "/fonts/BundleSans-Regular.ttf", font));
        // The name begins with BundleSans but goes on without a hyphen, so a plain prefix
        // comparison would wrongly take it for a face of that family.
        QVERIFY(vitrel::testsupport::writeFile(bundle() + "/fonts/BundleSansCondensed.ttf",
                                               "another family's file, never read"));
        // The manifest declares DeclaredDisplay, not Declared, yet Declared is expected to be
        // skipped below, so the names need not be equal. The entry without a family must not stop
        // the load.
        QVERIFY(vitrel::testsupport::writeFile(bundle() + "/FontManifest.json",
                                               R"([{"family": "DeclaredDisplay"}, {"other": 1}])"));
        QVERIFY(vitrel::testsupport::writeFile(documents() + "/LocalSans.ttf", font));
        QVERIFY(
            vitrel::testsupport::writeFile(documents() + "/Other.otf.part", "counted, never read"));
        QVERIFY(
            vitrel::testsupport::writeFile(documents() + "/Broken.ttf", "this is no font at all"));
        QVERIFY(vitrel::testsupport::writeFile(documents() + "/notes.txt", "not a font"));

        const auto loader = make();
        // Names come back sorted. The .part file is listed since its name contains a font suffix,
        // while notes.txt is left out.
        QCOMPARE(loader.localFonts(),
                 (std::vector<std::string>{"Broken.ttf", "LocalSans.ttf", "Other.otf.part"}));
        run(make().loadFonts(configWithFamilies()));

        // The lines are copied before the probe below registers the font once more, so anything
        // that call logs cannot disturb the counts.
        const QStringList lines = consoleBufferLines();
        // The family names of the bundle's Roboto file, as the font database reads them.
        const QStringList own = FontsLoader::registerFont(font, "Probe");
        // Guards the first() calls that follow, which need a list with at least one entry.
        QVERIFY(!own.isEmpty());
        // The font database keeps substitutes in lower case.
        QCOMPARE(QFont::substitutes("BundleSans"), QStringList{own.first().toLower()});
        // LocalSans is a name the file itself does not carry. The substitution is what leads from
        // the configured name to the real family, for a font from the documents folder just as for
        // one from the bundle.
        QCOMPARE(QFont::substitutes("LocalSans"), QStringList{own.first().toLower()});
        QVERIFY(lines.filter("Skip font family Declared from FontManifest").size() == 1);
        QVERIFY(lines.filter("Found local file for font family LocalSans.ttf").size() == 1);
        QVERIFY(
            lines.filter("Not found asset for font family Nowhere trying load in local").size() ==
            1);
        // The text file posing as Broken.ttf costs one log line and not the whole load: the run
        // above returned normally, and Nowhere, which comes after Broken in the list, was still
        // handled.
        QVERIFY(lines.filter("Failed register font family Broken").size() == 1);
        // Four counts every file in the folder, notes.txt included, although localFonts returned
        // three names. Two such lines are expected: one from the direct localFonts call and one
        // from the load.
        QVERIFY(lines.filter("Found 4 files in local dir").size() == 2);
    }

    // Every weight of a family in the bundle is registered, so a style's weight chooses its
    // face; before, only the first file by name (the heaviest, "Black") was.
    void everyWeightOfTheFamilyIsRegistered() {
        QDir bundleFonts(QStringLiteral(VITREL_BUNDLE_FONTS));
        // The real bundle is only looked at and copied from; the loader works on the temporary
        // copy.
        const QStringList files = bundleFonts.entryList({"Roboto-*.ttf"}, QDir::Files, QDir::Name);
        if (!files.contains("Roboto-Regular.ttf") || !files.contains("Roboto-Black.ttf"))
            QSKIP("The bundle's fonts are not in the build folder");
        // A folder of its own, with only the family's files: nothing of the machine's fonts.
        QVERIFY(QDir().mkpath(bundle() + "/fonts"));
        for (const QString& file :
             {QStringLiteral("Roboto-Black.ttf"), QStringLiteral("Roboto-Bold.ttf"),
              QStringLiteral("Roboto-Regular.ttf")}) {
            // QFile::copy neither creates folders nor overwrites, so the folder has to exist
            // already and each name may be copied once.
            QVERIFY(QFile::copy(bundleFonts.filePath(file), bundle() + "/fonts/" + file));
        }
        // RobotoMono starts with the family name too. Were it taken for a face of Roboto, its text
        // content would fail to register and the checks for RobotoMono and Failed below would
        // notice.
        QVERIFY(vitrel::testsupport::writeFile(bundle() + "/fonts/RobotoMono-Regular.ttf",
                                               "another family's file, never read"));
        const auto config = BuildConfig::fromJson(Json::parse(R"({"general_config": {"config": {
            "design_config_basic": {"small": {"size": 12.0, "font_family": "Roboto"}}}}})"));
        // familyAssets picks the family's files from the asset list and is checked on its own
        // first, so a wrong choice shows up here and not as a puzzling log count later.
        QCOMPARE(FontsLoader::familyAssets(make().assetList(), "Roboto"),
                 (std::vector<std::string>{"Roboto-Black.ttf", "Roboto-Bold.ttf",
                                           "Roboto-Regular.ttf"}));
        run(make().loadFonts(config));
        const QStringList lines = consoleBufferLines();
        for (const char* file : {"Roboto-Black.ttf", "Roboto-Bold.ttf", "Roboto-Regular.ttf"})
            QCOMPARE(lines.filter(QStringLiteral("Registered font %1 for family Roboto").arg(file))
                         .size(),
                     1);
        QVERIFY(lines.filter("RobotoMono").isEmpty());
        QVERIFY(lines.filter("Failed").isEmpty());
        // QFont holds only the request; QFontInfo reports the face actually matched. If Black
        // alone were registered, a request for the normal weight would end at it and the style
        // name would not be Regular.
        QFont regular(QStringLiteral("Roboto"));
        regular.setWeight(QFont::Normal);
        QCOMPARE(QFontInfo(regular).styleName(), QStringLiteral("Regular"));
    }

    void brokenFontDataIsACleanError() {
        QVERIFY_THROWS_EXCEPTION(FontLoadError, FontsLoader::registerFont(QByteArray(), "Empty"));
        // 4096 zero bytes cover data that is not empty but still no font, so a check on the size
        // alone would not be enough.
        QVERIFY_THROWS_EXCEPTION(FontLoadError,
                                 FontsLoader::registerFont(QByteArray(4096, '\0'), "Zeros"));
    }

    void unreadableManifestFailsTheLoad() {
        // The text breaks off after the key. Unlike a broken font file, which is logged and passed
        // over, a manifest that cannot be parsed ends the load with an exception.
        QVERIFY(vitrel::testsupport::writeFile(bundle() + "/FontManifest.json", R"([{"family": )"));
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, run(make().loadFonts(configWithFamilies())));
        // Nesting beyond the limit of all outside text.
        QVERIFY(vitrel::testsupport::writeFile(
            bundle() + "/FontManifest.json",
            QByteArray("[").repeated(200000) + QByteArray("]").repeated(200000)));
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, run(make().loadFonts(configWithFamilies())));
    }

    void downloadRejectsBadDocuments_data() {
        QTest::addColumn<QByteArray>("document");
        // Each row breaks the document one step further in: the syntax, the brands key, its type,
        // the config of a brand, and last a well-formed document whose link leads to a host that
        // does not answer.
        QTest::newRow("not json") << QByteArray("{\"brands\": ");
        QTest::newRow("no brands") << QByteArray(R"({"general_config": {"config": {}}})");
        QTest::newRow("brands not a list") << QByteArray(R"({"brands": {}})");
        QTest::newRow("brand without config") << QByteArray(R"({"brands": [{"name": "a"}]})");
        QTest::newRow("unreachable font") << QByteArray(
            R"({"brands": [{"config": {"design_config_basic": {"t": {"font_family": "/fonts/a.ttf"}}}}]})");
    }
    void downloadRejectsBadDocuments() {
        QFETCH(QByteArray, document);
        // Port 9 of the loopback has no server: a linked font cannot be fetched.
        QVERIFY_THROWS_EXCEPTION(AppBuilderException,
                                 run(make().download(document, "127.0.0.1:9")));
        // Holds for every row: a failed download leaves neither a finished nor a partial file in
        // the documents folder.
        QVERIFY(QDir(documents()).entryList(QDir::Files).isEmpty());
    }

    // A font_family without a path or scheme is a name and not a link, even when it ends in .ttf.
    // The host has no server, so an attempt to fetch either of the two would throw and fail the
    // test.
    void downloadSkipsBareFamilyNames() {
        run(make().download(
            R"({"brands": [{"config": {"design_config_basic": {"t": {"font_family": "Plain"}}},
                                            "localizations": [{"config": {"design_config_modern": {"t": {"font_family": "Other.ttf"}}}}]}]})",
            "127.0.0.1:9"));
        QVERIFY(QDir(documents()).entryList(QDir::Files).isEmpty());
    }

    // Font files come over TLS, also when the document links them with "http://", and each
    // file is replaced whole.
    void downloadUsesHttpsAndReplacesFilesWhole() {
        auto server = tlsFontServer();
        QVERIFY(server);
        const std::string host = "127.0.0.1:" + std::to_string(server->port());
        // An existing file under the name of the first link shows that a download replaces it
        // rather than keeping it or appending to it.
        QVERIFY(vitrel::testsupport::writeFile(documents() + "/Brand.ttf", "the old font"));
        const std::string document =
            R"({"brands": [{"config": {"design_config_basic": {"a": {"font_family": "/fonts/Brand.ttf"},
                "b": {"font_family": "http://)" +
            host + R"(/fonts/Other.otf"}}}}]})";
        run(make().download(QByteArray::fromStdString(document), host));
        QCOMPARE(readFile(documents() + "/Brand.ttf"), QByteArray("new font data"));
        QCOMPARE(readFile(documents() + "/Other.otf"), QByteArray("new font data"));
        QCOMPARE(QDir(documents()).entryList(QDir::Files),
                 (QStringList{"Brand.ttf", "Other.otf"}));  // no temporary file left behind
    }

    // The documents folder also holds the preferences: a link may not name them.
    void downloadWritesOnlyFontFileNames() {
        auto server = tlsFontServer();
        QVERIFY(server);
        QVERIFY(vitrel::testsupport::writeFile(documents() + "/preferences.json", "{}"));
        // The server would answer this path like any other under /fonts/, so the exception has to
        // come from the file name and not from a failed request.
        QVERIFY_THROWS_EXCEPTION(
            AppBuilderException,
            run(make().download(
                R"({"brands": [{"config": {"design_config_basic": {"a": {"font_family": "/fonts/preferences.json"}}}}]})",
                "127.0.0.1:" + std::to_string(server->port()))));
        QCOMPARE(readFile(documents() + "/preferences.json"), QByteArray("{}"));
    }

    void axesMapToWeightAndStretch() {
        QFont font;
        // The stretch is rounded to a whole number, 87.5 becoming 88, since QFont keeps it as an
        // integer.
        FontsLoader::applyAxes(font, 650.0, 87.5);
        QCOMPARE(font.weight(), 650);
        QCOMPARE(font.stretch(), 88);
        // Values out of range are clamped and not refused: 5000 falls to 1000, and -3 rises to 1.
        // Zero would not do as the lower bound, because QFont reads a stretch of 0 as "any".
        FontsLoader::applyAxes(font, 5000.0, -3.0);
        QCOMPARE(font.weight(), 1000);
        QCOMPARE(font.stretch(), 1);
        // An absent axis and one that is not a number both leave the font as it was, so the values
        // of the previous call are expected again.
        FontsLoader::applyAxes(font, std::nullopt, std::nan(""));
        QCOMPARE(font.weight(), 1000);
        QCOMPARE(font.stretch(), 1);
    }
};

// QFont and QFontDatabase need a GUI application object, which this macro creates before the tests
// run.
QTEST_MAIN(FontsLoaderTest)
#include "fontsloadertest.moc"
