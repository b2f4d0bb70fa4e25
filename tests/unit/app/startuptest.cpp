#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "app/App.h"
#include "app/config/Config.h"
#include "support/app/EmptyTools.h"
#include "support/debug/ServiceMirvelDebug.h"
#include "support/registry/ServiceRegistry.h"
#include "support/storage/ToolsStorage.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RunTask.h"

using namespace vitrel;
using support::registry::ServiceRegistry;
using testsupport::consoleBufferLines;
using testsupport::run;

class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ServiceRegistry::instance().reset(); }

    void emptyStoreStartsAndSwitchesDebugOn() {
        QTemporaryDir data;
        auto config = std::make_shared<app::config::ConfigProduct>();
        config->dataDir = data.path().toStdString();
        config->assetsDir = VITREL_ASSETS;

        run(app::App::init(config));

        auto& r = ServiceRegistry::instance();
        QCOMPARE(r.get<app::config::Config>().get(), config.get());
        QCOMPARE(app::AppSupport::color_flushbar_message, 0xFF8FC056u);
        auto debug = r.get<support::debug::ServiceMirvelDebug>();
        QVERIFY(debug->isDebugEnabled());
        QVERIFY(r.get<support::storage::ToolsStorage>()->getBool(
            "ServiceMirvelDebug.keyDebugEnabled"));
        // factories hand out a new instance per lookup, lazy singletons the same one
        QVERIFY(r.get<support::app::WrapperPlatform>() != r.get<support::app::WrapperPlatform>());
        QCOMPARE(r.get<support::debug::ServiceMirvelDebug>(), debug);

        std::ifstream prefs(std::filesystem::path(config->dataDir) / "preferences.json");
        QVERIFY(prefs.good());
    }

    void secretsNeverReachTheLog() {
        QTemporaryDir data;
        auto config = std::make_shared<app::config::ConfigProduct>();
        config->dataDir = data.path().toStdString();
        config->assetsDir = VITREL_ASSETS;
        config->serviceAccountPassword = "pa55-secret-word";
        config->sentryDsn = "https://key-secret@sentry.example/1";
        run(app::App::init(config));
        for (const auto& line : consoleBufferLines()) {
            QVERIFY2(!line.contains("pa55-secret-word"), qPrintable(line));
            QVERIFY2(!line.contains("key-secret"), qPrintable(line));
        }
    }

    void configFileOverridesAndRejectsWrongTypes() {
        QTemporaryDir dir;
        const auto file = std::filesystem::path(dir.path().toStdString()) / "settings.json";
        {
            std::ofstream out(file);
            out << R"({"authBaseUrl":"http://127.0.0.1:9000","unknown":1})";
        }
        app::config::ConfigProduct config;
        config.applyFile(file);
        QCOMPARE(config.authBaseUrl, std::string("http://127.0.0.1:9000"));
        {
            std::ofstream out(file);
            out << R"({"sentryDsn": 5})";
        }
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, config.applyFile(file));
        {
            std::ofstream out(file);
            out << "{not json";
        }
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, config.applyFile(file));
    }
};

QTEST_GUILESS_MAIN(StartupTest)
#include "startuptest.moc"
