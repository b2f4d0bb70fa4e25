// The build configuration: records, the asset and debug sources, the core tools
// (AppBuilderException, link joiners, file download) and the brand bundle file.

#include <QCoro/QCoroTask>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <memory>

#include "app/branding/design/AppBuilderException.h"
#include "app/branding/design/MirvelTools.h"
#include "app/branding/design/ServiceMirvelBaseUrl.h"
#include "app/branding/design/ServiceMirvelBuildConfig.h"
#include "app/branding/design/ServiceMirvelDesign.h"
#include "support/logging/LoggerSetup.h"
#include "support/registry/ServiceRegistry.h"
#include "testsupport/LocalHttpServer.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RunTask.h"
#include "testsupport/SourcePaths.h"

using namespace vitrel::app::branding;
using vitrel::support::format::Json;
using vitrel::support::format::JsonFormatError;
using vitrel::support::registry::ServiceRegistry;
using vitrel::testsupport::consoleBufferLines;
using vitrel::testsupport::LocalHttpServer;
using vitrel::testsupport::run;

// Allows Json as a column type in addColumn and QFETCH. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Json)

namespace {

// Must end with a slash, because file names are appended to it directly.
const QString kFixtures = vitrel::testsupport::fixturePath("design/");
// The backend route compares the entire Authorization header with this text, prefix included.
// debugSourceLoadsOrFallsBack searches the log for a part of it, so the two have to change
// together.
constexpr const char* kSecret = "Api-Key test1234.0123456789abcdef0123456789abcdef";
constexpr const char* kDocumentPath = "/api/v01/config-app/00000000-0000-4000-8000-000000000001/";

// Throws on a missing or malformed fixture, so a test cannot go on with an empty document.
Json readFixture(const char* name) {
    std::ifstream in((kFixtures + name).toStdString());
    return Json::parse(in);
}

// Returns the bytes untouched, so a served document can be compared byte for byte with what a
// client received.
QByteArray fixtureBytes(const char* name) {
    QFile file(kFixtures + name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

}  // namespace

// Two local servers start once for all tests: a TLS backend that checks the Authorization header
// and records what it was sent, and a plain server for file downloads. Before each test the
// registry is rebuilt, so the build configuration service starts without a configuration. Tests
// take the service from the registry, finish its coroutines with run(), and then check the
// configuration, the registered design, the recorded requests and the console log. The debug
// source is static state and has to be put back after each test.
class BuildConfigTest : public QObject {
    Q_OBJECT

    // A stand-in for the configuration backend, on 127.0.0.1 over TLS with a test certificate.
    std::unique_ptr<LocalHttpServer> m_backend;
    // One entry per request to kDocumentPath, refused ones included. Requests to other paths leave
    // no trace here.
    QList<QByteArray> m_authorizations;
    QStringList m_queries;

    // A plain file server for loadFile.
    std::unique_ptr<LocalHttpServer> m_files;

    // The first call after init() creates the service; later calls return the same instance until
    // the registry is reset, so a test can call this repeatedly and keep its state.
    static std::shared_ptr<ServiceMirvelBuildConfig> service() {
        return ServiceRegistry::instance().get<ServiceMirvelBuildConfig>();
    }
    QString backendUrl(const char* path = kDocumentPath) const {
        return QString::fromStdString(m_backend->url(path));
    }

private Q_SLOTS:
    // Runs once, before the first init().
    void initTestCase() {
        QFile certFile(kFixtures + "test_server_cert.pem"),
            keyFile(kFixtures + "test_server_key.pem");
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        const QSslCertificate cert(&certFile, QSsl::Pem);
        // The key file has to hold an elliptic-curve key; another kind would give a null key and
        // stop at the check below.
        const QSslKey key(&keyFile, QSsl::Ec, QSsl::Pem);
        // Neither constructor reports a parse error; a null object is the only sign.
        QVERIFY(!cert.isNull() && !key.isNull());
        // The test certificate is added to the existing default, which applies to the whole
        // process. Clients using Qt's default TLS settings then accept the backend; without it the
        // handshake would fail. It has to happen before the first request.
        QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
        trust.addCaCertificate(cert);
        QSslConfiguration::setDefaultConfiguration(trust);

        m_backend = std::make_unique<LocalHttpServer>();
        m_backend->route(kDocumentPath, [this](const QHttpServerRequest& request) {
            // Recorded ahead of the check, so attempts with a wrong secret are counted too.
            m_authorizations << request.value("Authorization");
            m_queries << request.url().query(QUrl::FullyDecoded);
            if (request.value("Authorization") != kSecret)
                return QHttpServerResponse(QHttpServerResponder::StatusCode::Unauthorized);
            return QHttpServerResponse("application/json", fixtureBytes("full_build_config.json"));
        });
        // Answers with success but cuts the JSON short, so a failure on this path can come only
        // from parsing.
        m_backend->route("/not-json/", [] {
            return QHttpServerResponse("application/json", QByteArray("{\"general_config\": "));
        });
        // Set up before listen(), so TLS is in force from the first connection.
        m_backend->server().sslSetup(cert, key);
        QVERIFY(m_backend->listen());

        m_files = std::make_unique<LocalHttpServer>();
        m_files->route("/fonts/brand.ttf",
                       [] { return QHttpServerResponse("font/ttf", QByteArray(150, 'x')); });
        QVERIFY(m_files->listen());
    }

    // The reset comes first, as it would drop whatever was registered before it. The factories run
    // only at the first get, so a test can still prepare static settings before the service
    // exists.
    void init() {
        auto& registry = ServiceRegistry::instance();
        registry.reset();
        registry.registerLazySingleton<ServiceMirvelBuildConfig>([] {
            return std::make_shared<ServiceMirvelBuildConfig>(
                vitrel::testsupport::assetsDir().toStdString());
        });
        registry.registerLazySingleton<ServiceMirvelDesign>(
            [] { return std::make_shared<ServiceMirvelDesign>(); });
        vitrel::support::logging::registerLogger(false);
        // Tests count the recorded requests, so each data row has to begin with empty lists.
        m_authorizations.clear();
        m_queries.clear();
    }
    // The debug source is set through static functions and outlives the service. It is put back
    // here so that one test's address and secret do not reach the next.
    void cleanup() {
        ServiceMirvelBuildConfig::setBuiltInDebugSource("", "", "");
        ServiceMirvelBuildConfig::restoreBuiltInDebugSource();
        ServiceRegistry::instance().reset();
    }

    // Reading and writing back has to lose nothing.
    void fullConfigurationRoundTrip() {
        const Json fixture = readFixture("full_build_config.json");
        const BuildConfig config = BuildConfig::fromJson(fixture);
        QVERIFY(config.toJson() == fixture);
        // The fixture's design holds one field the parser does not know. It is kept aside and
        // written out again; dropping it would break the equality above.
        QCOMPARE(config.generalConfig.designConfig.unknownFields().size(), std::size_t(1));
        QCOMPARE(config.localizations.at(0)
                     .brands.at(0)
                     .designConfig.fontStyles()
                     ->get("title")
                     ->fontSize,
                 std::optional(70.0));
    }

    void generalSettingsWriteOptionalKeysOnlyWhenSet() {
        const Json empty = GeneralConfig::fromJson(Json::object()).toJson();
        // Fourteen keys are written even for empty input, among them "config" as an empty object.
        // With the full fixture the count is 18, so four optional keys appear only when set. A new
        // field in GeneralConfig changes one or both numbers.
        QCOMPARE(empty.size(), std::size_t(14));
        QVERIFY(!empty.contains("firebase_config") && !empty.contains("agconnect_services"));
        QCOMPARE(empty["config"], Json::object());
        const Json full = BuildConfig::fromJson(readFixture("full_build_config.json")).toJson();
        QCOMPARE(full["general_config"].size(), std::size_t(18));
    }

    // The result ends in exactly one slash: it is added when absent and not doubled when present.
    // A missing or null address becomes "/" and raises no error.
    void serverUrlEndsWithSlash_data() {
        QTest::addColumn<Json>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << Json::object() << "/";
        QTest::newRow("null") << Json{{"server_url", nullptr}} << "/";
        QTest::newRow("without slash")
            << Json{{"server_url", "https://api.example.org"}} << "https://api.example.org/";
        QTest::newRow("with slash")
            << Json{{"server_url", "https://api.example.org/"}} << "https://api.example.org/";
    }
    void serverUrlEndsWithSlash() {
        QFETCH(Json, json);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(Localization::fromJson(json).serverUrl), expected);
    }

    void translationOverrides_data() {
        QTest::addColumn<QString>("key");
        // A null QString stands for "no override", which is different from an empty translation.
        // The test tells them apart with isNull(), so keep QString() in these rows and do not
        // write "".
        QTest::addColumn<QString>("expected");  // null: nothing
        QTest::newRow("plain text") << "orderTitle"
                                    << "Ваш заказ";
        QTest::newRow("object with ru") << "orderSummaryTotal"
                                        << "Всего";
        // An object without "ru", like a number in the next row, is passed over as if the key were
        // absent. It does not make the document invalid.
        QTest::newRow("object without ru") << "orderPromotions" << QString();
        QTest::newRow("number") << "orderFutureBonuses" << QString();
        QTest::newRow("absent") << "dialogPaymentTitle" << QString();
    }
    void translationOverrides() {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const auto text = BuildConfig::fromJson(readFixture("full_build_config.json"))
                              .getTranslate(key.toStdString());
        // Checks presence first, so a missing override fails here and the text is compared only
        // when there is one.
        QCOMPARE(text.has_value(), !expected.isNull());
        if (text) QCOMPARE(QString::fromStdString(*text), expected);
    }

    // Each row damages one place of an otherwise valid document, at different depths, to show that
    // a type error deep inside rejects the whole configuration.
    void wrongTypes_data() {
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<Json>("value");
        QTest::newRow("general text") << "/general_config/title" << Json(3);
        QTest::newRow("firebase not an object") << "/general_config/firebase_config" << Json("x");
        QTest::newRow("design colour")
            << "/general_config/config/design_config_classic/general" << Json("#xyz");
        QTest::newRow("brand design text") << "/localizations/0/brands/0/config/preset" << Json(1);
        QTest::newRow("domain not a text") << "/localizations/0/associated_domains/1" << Json(7);
        QTest::newRow("localizations not a list") << "/localizations" << Json::object();
        QTest::newRow("texts model a list") << "/texts_model" << Json::array();
    }
    void wrongTypes() {
        QFETCH(QString, pointer);
        QFETCH(Json, value);
        Json json = readFixture("full_build_config.json");
        // With a JSON pointer, operator[] creates a missing object key and does not fail. A
        // mistyped path would therefore add an unknown field and leave the intended one intact.
        json[Json::json_pointer(pointer.toStdString())] = value;
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, BuildConfig::fromJson(json));
    }

    // Before any load the getter returns an empty configuration and does not throw, so
    // hasBuildConfig() is the way to tell "not loaded" from "loaded but empty".
    void unsetConfigurationReadsAsDefaults() {
        QVERIFY(!service()->hasBuildConfig());
        const BuildConfig& config = service()->getBuildConfig();
        QCOMPARE(config.textsModel, Json::object());
        QVERIFY(config.localizations.empty());
        QVERIFY(!config.getTranslate("orderTitle"));
        // The server_url is empty here, unlike the "/" that Localization::fromJson makes of a
        // missing address.
        QCOMPARE(
            ServiceMirvelBaseUrl().getLocalization().toJson().dump(),
            std::string(
                R"({"name":"","server_url":"","config":{},"associated_domains":[],"brands":[]})"));
    }

    void debugConfigFallback() {
        // The .invalid domain never resolves, so the result cannot depend on a reachable server.
        ServiceMirvelBuildConfig::setBuiltInDebugSource("https://config.invalid/", "",
                                                        "https://dev.invalid");
        const BuildConfig config = ServiceMirvelBuildConfig::debugConfig();
        // This link scheme is also how debugSourceLoadsOrFallsBack recognises the fallback.
        QCOMPARE(config.generalConfig.deepLinkSchema, std::string("mirvel://"));
        QCOMPARE(config.generalConfig.designConfig.toJson().dump(),
                 std::string(R"({"code_type":"qr"})"));
        QCOMPARE(config.localizations.size(), std::size_t(1));
        // The address was given without a slash and comes back with one.
        QCOMPARE(config.localizations[0].serverUrl, std::string("https://dev.invalid/"));
        QCOMPARE(config.localizations[0].brands.at(0).toJson().dump(),
                 std::string(R"({"name":"alpha","company_name":"","slug":"","config":{}})"));
        QCOMPARE(config.textsModel, Json::object());
    }

    void appBuilderExceptionText() {
        const std::string bangs(62, '!');
        const AppBuilderException e("Failed load font: [a.ttf]", "timeout", "trace");
        // The text holds the message and the error between double rows of 62 marks. The stack
        // trace is not part of what() and is read through stackTrace().
        QCOMPARE(std::string(e.what()), "[MIRVEL SDK]\n" + bangs + "\n" + bangs +
                                            "\nFailed load font: [a.ttf]\nException:\ntimeout\n" +
                                            bangs + "\n" + bangs + "\n");
        // Wrapping an AppBuilderException keeps its own error and stack trace.
        try {
            // Only the message is replaced by "outer"; "outer trace" is discarded in favour of the
            // trace from the inner exception.
            mirvel::throwError("outer", std::make_exception_ptr(e), "outer trace");
            // Without this line a throwError that simply returned would pass the test.
            QFAIL("no exception");
        } catch (const AppBuilderException& wrapped) {
            QCOMPARE(wrapped.message(), std::string("outer"));
            QCOMPARE(wrapped.error(), std::string("timeout"));
            QCOMPARE(wrapped.stackTrace(), std::string("trace"));
        }
    }

    // Two functions share one name: "core" is the result of the one in mirvel, "app" of the one in
    // branding. They differ when base and link both bring a slash: core keeps "//" at the seam,
    // app leaves one.
    void linkJoiners_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("core");
        QTest::addColumn<QString>("app");
        QTest::newRow("slash on both sides") << "/img/a.png"
                                             << "https://h.ru/"
                                             << "https://h.ru//img/a.png"
                                             << "https://h.ru/img/a.png";
        QTest::newRow("relative") << "img/a.png"
                                  << "https://h.ru/"
                                  << "https://h.ru/img/a.png"
                                  << "https://h.ru/img/a.png";
        // The scheme is recognised in any letter case, and an absolute link comes back unchanged,
        // capitals included.
        QTest::newRow("absolute in capitals") << "HTTPS://cdn.ru/a.png"
                                              << "https://h.ru/"
                                              << "HTTPS://cdn.ru/a.png"
                                              << "HTTPS://cdn.ru/a.png";
        // An empty link stays empty and does not turn into the bare base address.
        QTest::newRow("empty link") << ""
                                    << "https://h.ru/"
                                    << ""
                                    << "";
        QTest::newRow("triple slash collapses") << "//a.png"
                                                << "https:/"
                                                << "https://a.png"
                                                << "https://a.png";
        // "x" and "////a" give four slashes. Replacing three by two leaves "x///a", and the result
        // is not scanned again.
        QTest::newRow("one pass of replacing") << "////a"
                                               << "x"
                                               << "x///a"
                                               << "x///a";
    }
    void linkJoiners() {
        QFETCH(QString, link);
        QFETCH(QString, base);
        QFETCH(QString, core);
        QFETCH(QString, app);
        QCOMPARE(QString::fromStdString(
                     mirvel::useGlobalLinkIfNeed(link.toStdString(), base.toStdString())),
                 core);
        QCOMPARE(
            QString::fromStdString(useGlobalLinkIfNeed(link.toStdString(), base.toStdString())),
            app);
    }

    // The brand bundle file loads and drives the design.
    void bundleFileLoads() {
        // No debug source is chosen, so init() reads the bundle from the assets folder given to
        // the factory. The values expected below come from that bundle and change with it.
        run(service()->init());
        QVERIFY(service()->hasBuildConfig());
        const BuildConfig& config = service()->getBuildConfig();
        QCOMPARE(config.generalConfig.title, std::string("Вкусная точка"));
        QCOMPARE(config.getTranslate("orderTitle"), std::optional<std::string>("Ваш заказ"));
        QCOMPARE(config.getTranslate("profileGreeting"),
                 std::optional<std::string>("Здравствуйте,"));
        QCOMPARE(config.localizations.size(), std::size_t(1));

        const auto design = ServiceRegistry::instance().get<ServiceMirvelDesign>();
        QVERIFY(design->isBasic() && design->isLight());
        // Colours are 0xAARRGGBB. The method name is only an identifier: colorGeneralFF1E1E
        // returns D32F2F here because the brand overrides it, while colorGeneral008D42 below still
        // matches its name.
        QCOMPARE(design->basic().colorGeneralFF1E1E(), 0xFFD32F2Fu);  // colour override
        QCOMPARE(design->basic().colorBasicF8F8F8(), 0xFFFFF8F0u);    // section role
        QCOMPARE(design->basic().colorGeneral008D42(), 0xFF008D42u);  // light palette
        QCOMPARE(design->basic().styleSmall12().fontFamily, std::string("Roboto"));  // ru override
        QCOMPARE(design->basic().styleName40().fontFamily, std::string("Roboto"));  // font override
        QVERIFY(design->designConfig().isDefaultUpperCase());
    }

    void assetFailures_data() {
        // Null and empty differ here: a null array means that no file is written.
        QTest::addColumn<QByteArray>("content");  // null: no file at all
        QTest::newRow("missing file") << QByteArray();
        QTest::newRow("truncated JSON") << QByteArray(R"({"general_config": {"title": "x")");
        QTest::newRow("not an object") << QByteArray("[1, 2]");
        QTest::newRow("wrong type deep inside") << QByteArray(
            R"({"general_config":{"config":{"design_config_basic":{"small":{"font_family":5}}}}})");
        // The bytes FF and FE never occur in valid UTF-8, so the text is rejected although the
        // JSON around it is well formed.
        QTest::newRow("invalid UTF-8 in a text")
            << QByteArray("{\"general_config\":{\"title\":\"\xff\xfe\"}}");
        // Deep enough to exhaust the stack of any recursive walk or copy.
        QTest::newRow("nested too deeply")
            << QByteArray("{\"general_config\":{\"config\":{\"design_config_basic\":") +
                   QByteArray("{\"a\":").repeated(200000) + "1" + QByteArray("}").repeated(200000) +
                   "}}}";
    }
    // Every kind of failure has to end the same way: initFromFile() returns false and does not
    // throw, one error line is logged, and the configuration in force stays as it was.
    void assetFailures() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        if (!content.isNull()) {
            QFile file(dir.filePath("build_config.json"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        service()->setAssetsFolder(dir.path().toStdString());
        QCOMPARE(run(service()->initFromFile()), false);
        QVERIFY(!service()->hasBuildConfig());
        // Counted after a single failed load, before the second one below can affect the number.
        QVERIFY(
            consoleBufferLines().filter("[ServiceMirvelBuildConfig.initFromFile] Ошибка").size() ==
            1);

        // A failed load after a good one keeps the good one, and the design with it.
        service()->setAssetsFolder(vitrel::testsupport::assetsDir().toStdString());
        QVERIFY(run(service()->initFromFile()));
        // The design is saved as text, so the later comparison does not depend on the object
        // staying unchanged.
        const std::string design =
            ServiceRegistry::instance().get<ServiceMirvelDesign>()->designConfig().toJson().dump();
        // Goes back to the faulty folder, this time with a good configuration already loaded.
        service()->setAssetsFolder(dir.path().toStdString());
        QCOMPARE(run(service()->initFromFile()), false);
        QCOMPARE(service()->getBuildConfig().generalConfig.title, std::string("Вкусная точка"));
        QCOMPARE(
            ServiceRegistry::instance().get<ServiceMirvelDesign>()->designConfig().toJson().dump(),
            design);
    }

    void fetchFromBackEndUpgradesToHttps() {
        const BuildConfig config =
            run(service()->fetchFromBackEnd(kSecret, backendUrl().toStdString()));
        QVERIFY(config.toJson() == readFixture("full_build_config.json"));
        // Exactly one request was made, and it carried the secret unchanged.
        QCOMPARE(m_authorizations, QList<QByteArray>{kSecret});
        QVERIFY(!service()->hasBuildConfig());  // fetching alone changes nothing
    }

    // The backend listens only over TLS: a document that arrives came over https. The secret
    // never goes anywhere else, and only the scheme is rewritten.
    void debugAddressGoesOverHttpsOnly_data() {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("sent");
        QTest::newRow("http") << "http"
                              << "" << true;
        QTest::newRow("upper-case HTTP") << "HTTP"
                                         << "" << true;
        QTest::newRow("mixed-case HtTpS") << "HtTpS"
                                          << "" << true;
        QTest::newRow("http inside the query stays") << "http"
                                                     << "next=http://example.org/x" << true;
        QTest::newRow("ftp is refused") << "ftp"
                                        << "" << false;
        QTest::newRow("no scheme is refused") << ""
                                              << "" << false;
    }
    void debugAddressGoesOverHttpsOnly() {
        QFETCH(QString, scheme);
        QFETCH(QString, query);
        QFETCH(bool, sent);
        QString url = backendUrl();
        url.replace(0, url.indexOf("://") + 3, scheme.isEmpty() ? QString() : scheme + "://");
        if (!query.isEmpty()) url += "?" + query;
        bool fetched = false;
        // An exception is a valid outcome for the refused rows, so it is caught and shows up only
        // as fetched staying false.
        try {
            run(service()->fetchFromBackEnd(kSecret, url.toStdString()));
            fetched = true;
        } catch (const std::exception&) {
        }
        QCOMPARE(fetched, sent);
        // For refused addresses the list must stay empty: failing is not enough, the secret must
        // not have reached the backend at all.
        QCOMPARE(m_authorizations.size(), sent ? 1 : 0);
        if (sent) QCOMPARE(m_queries.value(0), query);
    }

    // Three stages can fail: the authorization, the path, which has no route, and the parsing of a
    // successful reply.
    void fetchFromBackEndFailures_data() {
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("path");
        QTest::newRow("401") << "Api-Key wrong" << kDocumentPath;
        QTest::newRow("404") << kSecret << "/api/v01/config-app/unknown/";
        QTest::newRow("not JSON") << kSecret << "/not-json/";
    }
    // Unlike initFromFile(), fetchFromBackEnd() passes its errors to the caller as exceptions;
    // init() is where the fallback happens.
    void fetchFromBackEndFailures() {
        QFETCH(QString, secret);
        QFETCH(QString, path);
        bool failed = false;
        try {
            run(service()->fetchFromBackEnd(secret.toStdString(),
                                            backendUrl(qPrintable(path)).toStdString()));
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
    }

    void debugSourceLoadsOrFallsBack() {
        ServiceMirvelBuildConfig::setBuiltInDebugSource(backendUrl().toStdString(), kSecret,
                                                        "https://dev.invalid/");
        // Makes init() take the document from the backend and not from the assets folder.
        ServiceMirvelBuildConfig::setUseDebugUrl(true);
        QByteArray fontDocument;
        std::string fontHost;
        // Replaces the real font download with one that only notes its arguments. It captures
        // local variables by reference, which holds because both init() calls finish inside this
        // function.
        service()->setFontsDownloader([&](QByteArray document, std::string host) -> QCoro::Task<> {
            fontDocument = document;
            fontHost = host;
            co_return;
        });
        run(service()->init());
        QCOMPARE(service()->getBuildConfig().generalConfig.title, std::string("Тестовый бренд"));
        QVERIFY(ServiceRegistry::instance().get<ServiceMirvelDesign>()->isClassic());
        // The downloader receives the bare host, without scheme or port.
        QCOMPARE(fontHost, std::string("127.0.0.1"));
        QCOMPARE(fontDocument, fixtureBytes("full_build_config.json"));
        QCOMPARE(m_authorizations.size(), 2);  // the document, then again for the fonts

        // The backend now answers 401. The second init() replaces the good configuration with the
        // built-in one, whereas a failed initFromFile() keeps what was loaded.
        ServiceMirvelBuildConfig::setDebugSecret("Api-Key wrong");
        run(service()->init());
        QCOMPARE(service()->getBuildConfig().generalConfig.deepLinkSchema,
                 std::string("mirvel://"));
        const QStringList lines = consoleBufferLines();
        // Exactly one fallback line: the first, successful init() must not have logged it.
        QCOMPARE(lines
                     .filter("[ServiceMirvelBuildConfig.initDev] Ошибка загрузки, подстановка "
                             "тестового конфига (in ")
                     .size(),
                 1);
        QVERIFY(lines.filter("0123456789abcdef").isEmpty());  // the key is never logged
    }

    void loadFileDownloadsAndFails() {
        const std::string base = m_files->url();
        // Base and path both bring a slash, and the request still has to hit the /fonts/brand.ttf
        // route.
        const QByteArray bytes = run(mirvel::loadFile(base + "/", "/fonts/brand.ttf"));
        QCOMPARE(bytes, QByteArray(150, 'x'));

        const std::string url = base + "/fonts/missing.ttf";
        try {
            run(mirvel::loadFile(base, "/fonts/missing.ttf"));
            QFAIL("no exception");
        } catch (const AppBuilderException& e) {
            // The address in the message is the joined one, so a log entry shows what was really
            // requested.
            QVERIFY(e.message().starts_with("CAN NOT LOAD FILE WITH URL[" + url + "]"));
            QCOMPARE(e.error(), url + " - 404 Not Found");
        }

        QTemporaryDir dir;
        const auto path = std::filesystem::path(dir.path().toStdString()) / "brand.ttf";
        // The longer text is written first on purpose. If saveFile did not truncate, the second
        // write would leave "shortr contents".
        mirvel::saveFile(QByteArray("longer contents"), path);
        mirvel::saveFile(QByteArray("short"), path);
        QFile saved(QString::fromStdString(path.string()));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("short"));
    }
};

// No GUI application is created; the servers and coroutines need only the QCoreApplication event
// loop.
QTEST_GUILESS_MAIN(BuildConfigTest)
#include "buildconfigtest.moc"
