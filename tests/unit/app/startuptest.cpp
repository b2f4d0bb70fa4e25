/*
 * Starts the application without a window, on temporary data folders and where needed a fake
 * backend, and checks what the start-up leaves behind: registered services, stored preferences,
 * requests sent, log lines and error reports. App::init takes a prepared configuration and fills
 * the global ServiceRegistry, through which the tests then reach the services. That registry is
 * the state the tests share, so it is emptied after each of them. Folders, configuration and
 * stored values must be ready before init runs, and a fake reporter must be registered before the
 * error hooks are put to use. The remaining tests cover the sorting of Qt messages and the reading
 * of the settings file.
 */
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include <QQmlComponent>
#include <QQmlEngine>

#include "app/config/Config.h"
#include "app/services/intake/QueueListener.h"
#include "startup/App.h"
#include "startup/AppShutdown.h"
#include "support/debug/ServiceMirvelDebug.h"
#include "support/registry/ServiceRegistry.h"
#include "support/storage/ToolsStorage.h"
#include "testsupport/FakeBackend.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RecordingFailureReporter.h"
#include "testsupport/RunTask.h"
#include "testsupport/SourcePaths.h"
#include "ui/home/ScreenHomeModel.h"
#include "ui/shell/DetachedTask.h"

using namespace vitrel;
using support::registry::ServiceRegistry;
using testsupport::consoleBufferLines;
using testsupport::run;

class StartupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt runs this after every test, failed ones included, so services of one start-up never meet
    // those of the next.
    void cleanup() { ServiceRegistry::instance().reset(); }

    // An exit that skipped the stop request still ends the services while the application
    // object exists, never in the destruction of statics; the registry is empty afterwards.
    void servicesAreReleasedWhileTheApplicationExists() {
        struct Watched {
            bool* appAlive;
            ~Watched() { *appAlive = QCoreApplication::instance() != nullptr; }
        };
        bool appAlive = false;
        auto& r = ServiceRegistry::instance();
        r.registerLazySingleton<Watched>(
            [&appAlive] { return std::make_shared<Watched>(Watched{&appAlive}); });
        // A lazy singleton is built on its first lookup. Without this call there would be no
        // instance to release.
        r.get<Watched>();
        app::releaseServices(std::chrono::milliseconds(500));
        QVERIFY(appAlive);
        // Releasing removes the registration too, not just the instance, so a late lookup cannot
        // build the service anew.
        QVERIFY(!r.isRegistered<Watched>());
    }

    void emptyStoreStartsAndSwitchesDebugOn() {
        QTemporaryDir data;
        auto config = std::make_shared<app::config::ConfigProduct>();
        config->dataDir = data.path().toStdString();
        config->assetsDir = vitrel::testsupport::assetsDir().toStdString();

        // run() drives the coroutine to its end, so the checks below see a finished start-up.
        run(app::App::init(config));

        auto& r = ServiceRegistry::instance();
        // Pointers are compared: the registry must hand out the very object given to init, not a
        // copy of it.
        QCOMPARE(r.get<app::config::Config>().get(), config.get());
        QCOMPARE(app::AppSupport::color_flushbar_message, 0xFF8FC056u);
        auto debug = r.get<support::debug::ServiceMirvelDebug>();
        QVERIFY(debug->isDebugEnabled());
        // The switch is checked in two places, in the live service and in the store, since the
        // stored value is what a later start can read.
        QVERIFY(
            r.get<support::storage::ToolsStorage>()->getBool("ServiceMirvelDebug.keyDebugEnabled"));
        // lazy singletons hand out the same instance on every lookup
        QCOMPARE(r.get<support::debug::ServiceMirvelDebug>(), debug);

        // What the start-up stores reaches the disk after its first frame, in one write.
        const auto file = std::filesystem::path(config->dataDir) / "preferences.json";
        QVERIFY(!std::filesystem::exists(file));
        // The file is opened straight after this call, so releaseWrites() must have written it by
        // the time it returns.
        r.get<support::storage::ToolsStorage>()->releaseWrites();
        std::ifstream prefs(file);
        QVERIFY(prefs.good());
    }

    // A device name stored for the display reaches the backend on the start-up road: the link
    // check's connect attributes and the subscription's payload carry it.
    void storedDeviceNameReachesTheBackend() {
        // Parsing and dumping again turns a fixture into compact JSON, and a malformed fixture
        // fails here, not later as a puzzling backend answer.
        const auto fixture = [](const char* name) {
            return support::format::Json::parse(
                       vitrel::testsupport::fixtureText(std::string("link/") + name + ".json"))
                .dump();
        };
        vitrel::testsupport::FakeBackend backend;
        // Answers are chosen by the end of the path, and any other request gets the sign-in data.
        // The handler holds a reference to the fixture function, which is declared before the
        // backend and so outlives it.
        backend.handler = [&fixture](const vitrel::testsupport::SeenRequest& r) {
            if (r.path.endsWith("/connect"))
                return vitrel::testsupport::Answer::json(fixture("connect_response"));
            if (r.path.endsWith("/tasks"))
                return vitrel::testsupport::Answer::json(fixture("task_response"));
            return vitrel::testsupport::Answer::json(fixture("auth_data"));
        };
        QTemporaryDir data;
        {
            // The inner block ends this store before App::init opens the same folder, so the
            // start-up meets the name and the payload as values saved by an earlier run.
            support::storage::ToolsStorage store(data.path().toStdString());
            store.init();
            store.putString("ServiceDevice.keyDeviceName", "Касса 1");
            store.putString("ServicePayloads.keyPayload", fixture("root_payload"));
        }
        auto config = std::make_shared<app::config::ConfigProduct>();
        config->dataDir = data.path().toStdString();
        config->assetsDir = vitrel::testsupport::assetsDir().toStdString();
        // All three services point at the one fake backend, so its request list shows the complete
        // exchange.
        config->authBaseUrl = config->payloadsBaseUrl = config->terminalsBaseUrl =
            backend.baseUrl();
        run(app::App::init(config));
        // No broker in this test: the queue is not listened to.
        ServiceRegistry::instance().unregister<app::services::QueueListener>();

        ui::home::ScreenHomeModel home;
        run(home.runCheckConfig());
        // Empty optionals tell a request that was never sent from one that was sent with other
        // contents. The check after the loop stops the test before an empty one is read.
        std::optional<support::format::Json> attributes;
        std::optional<support::format::Json> payload;
        for (const auto& r : backend.requests) {
            // With exceptions turned off, a body that is not JSON becomes a discarded value, so
            // requests without a body do not end the loop.
            const auto body = support::format::Json::parse(r.body.toStdString(), nullptr, false);
            if (r.path.endsWith("/connect")) attributes = body["attributes"];
            if (r.path.endsWith("/tasks")) payload = body["payload"];
        }
        QVERIFY(attributes && payload);
        // Comparing the dumped text pins the order of the attributes as well as their values, and
        // shows that the Cyrillic name arrives as plain UTF-8.
        QCOMPARE(
            attributes->dump(),
            std::string(
                R"([{"key":"Device.os","value":"windows"},{"key":"Device.name","value":"Касса 1"}])"));
        QCOMPARE((*payload)["device_name"].get<std::string>(), std::string("Касса 1"));
    }

    // Two settings get distinctive words, and every buffered console line is searched for them
    // after a full start-up. For the DSN only its key part is looked for, so a line may still name
    // the host.
    void secretsNeverReachTheLog() {
        QTemporaryDir data;
        auto config = std::make_shared<app::config::ConfigProduct>();
        config->dataDir = data.path().toStdString();
        config->assetsDir = vitrel::testsupport::assetsDir().toStdString();
        config->serviceAccountPassword = "pa55-secret-word";
        config->sentryDsn = "https://key-secret@sentry.example/1";
        run(app::App::init(config));
        for (const auto& line : consoleBufferLines()) {
            QVERIFY2(!line.contains("pa55-secret-word"), qPrintable(line));
            QVERIFY2(!line.contains("key-secret"), qPrintable(line));
        }
    }

    void frameworkErrorsAreTheCriticalOnesAndThoseOfQml_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<bool>("error");
        // No file and the default category: the severity alone makes this an error.
        QTest::newRow("critical") << int(QtCriticalMsg) << QByteArray() << QByteArray("default")
                                  << true;
        // A warning counts when its source file is a QML file, or, as in the next row, when its
        // category is "js". Either sign is enough.
        QTest::newRow("qml warning")
            << int(QtWarningMsg) << QByteArray("qrc:/qt/qml/Vitrel/Ui/X.qml")
            << QByteArray("default") << true;
        QTest::newRow("js category")
            << int(QtWarningMsg) << QByteArray() << QByteArray("js") << true;
        QTest::newRow("C++ warning") << int(QtWarningMsg) << QByteArray("qnetworkreply.cpp")
                                     << QByteArray("default") << false;
        // Debug output stays out although both file and category point to QML, so a console.log
        // cannot raise an error report.
        QTest::newRow("console.log")
            << int(QtDebugMsg) << QByteArray("qrc:/X.qml") << QByteArray("qml") << false;
    }
    void frameworkErrorsAreTheCriticalOnesAndThoseOfQml() {
        QFETCH(int, type);
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, category);
        QFETCH(bool, error);
        // The context keeps bare pointers. The two byte arrays live until the test function
        // returns, so the pointers hold during the call. An empty file becomes null, as for
        // messages without a source position.
        const QMessageLogContext context(file.isEmpty() ? nullptr : file.constData(), 1, nullptr,
                                         category.constData());
        QCOMPARE(app::App::isFrameworkError(QtMsgType(type), context), error);
    }

    void pictureLoadWarningsAreNoErrors_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("picture");
        QTest::newRow("missing file")
            << int(QtWarningMsg) << "QML Image: Cannot open: file:///tmp/absent.png" << true;
        // The element name varies, here a text element with a picture inside, so recognition
        // cannot depend on "Image" alone.
        QTest::newRow("rich text picture")
            << int(QtWarningMsg) << "QML DesignText: Cannot open: file:///etc/x.png" << true;
        QTest::newRow("http error")
            << int(QtWarningMsg)
            << "QML Image: Error transferring http://127.0.0.1:1/a.png - server replied: Not Found"
            << true;
        QTest::newRow("broken data")
            << int(QtWarningMsg)
            << "QML Image: Error decoding: http://h.test/a.png: Unsupported "
               "image format"
            << true;
        QTest::newRow("provider")
            << int(QtWarningMsg)
            << "QML Image: Failed to get image from provider: image://pictures/1" << true;
        // A source position may stand before "QML Image", so the text has to be searched and not
        // just compared from its start.
        QTest::newRow("picture provider's own text")
            << int(QtWarningMsg)
            << "qrc:/qt/qml/Vitrel/Ui/idle/WidgetIdle.qml:79:17: QML Image: Download failed with "
               "status 404: HttpError [bad response]"
            << true;
        QTest::newRow("script error")
            << int(QtWarningMsg) << "ReferenceError: missingFunction is not defined" << false;
        // The level is part of the rule: the same words at critical level remain an error.
        QTest::newRow("critical, same words")
            << int(QtCriticalMsg) << "QML Image: Cannot open: file:///tmp/absent.png" << false;
    }
    void pictureLoadWarningsAreNoErrors() {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(bool, picture);
        QCOMPARE(app::App::isPictureLoadWarning(QtMsgType(type), text), picture);
    }

    // A picture that does not load is a warning line: no "Unhandled error", no report.
    void pictureWarningIsLoggedNotReported() {
        testsupport::LogCapture logs;
        auto reporter = std::make_shared<testsupport::RecordingFailureReporter>();
        // The reporter goes into the registry for the hooks to use, while the test keeps its own
        // pointer to read what was reported.
        ServiceRegistry::instance().registerSingleton<support::rest::FailureReporter>(reporter);
        app::App::installErrorHooks();
        // A warning from a .qml file would count as a framework error by the table above, so the
        // picture rule has to take precedence. The %d is filled in first, which gives
        // "absent-1.png".
        QMessageLogger("qrc:/qt/qml/Vitrel/Ui/idle/WidgetIdleState.qml", 12, nullptr, "qml")
            .warning("QML Image: Cannot open: file:///tmp/absent-%d.png", 1);
        QCOMPARE(logs.matching("Picture not loaded: QML Image: Cannot open: "
                               "file:///tmp/absent-1.png",
                               support::logging::Level::Warning)
                     .size(),
                 std::size_t(1));
        QCOMPARE(logs.matching("Unhandled error").size(), std::size_t(0));
        QCOMPARE(reporter->errors.size(), std::size_t(0));
    }

    // A QML error and a failed background task are logged as unhandled errors and reported.
    void unhandledErrorsAreLoggedAndReported() {
        testsupport::LogCapture logs;
        auto reporter = std::make_shared<testsupport::RecordingFailureReporter>();
        ServiceRegistry::instance().registerSingleton<support::rest::FailureReporter>(reporter);
        app::App::installErrorHooks();

        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The script fails while the object is being completed. Creation still succeeds, and the
        // error comes out only as a QML warning, which the installed hook has to catch.
        component.setData("import QtQml\nQtObject { Component.onCompleted: missingFunction() }\n",
                          QUrl("qrc:/broken.qml"));
        // The caller owns what create() returns.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY(object);
        // QTRY_COMPARE keeps the event loop running until the count is reached or time runs out,
        // so a line logged later is still found.
        QTRY_COMPARE(logs.matching("Unhandled error: ").size(), std::size_t(1));
        QVERIFY(logs.all().find("missingFunction") != std::string::npos);
        QCOMPARE(reporter->errors.size(), std::size_t(1));

        ui::shell::startDetached(
            []() -> QCoro::Task<> {
                throw std::runtime_error("background step failed");
                // Never reached, but the keyword makes the lambda a coroutine. Without it the
                // exception would be thrown at the call itself, before startDetached had a task to
                // watch.
                co_return;
            }(),
            "test.task");
        // The counts include the QML error from above, so two means one line and one report for
        // each failure.
        QTRY_COMPARE(logs.matching("Unhandled error: ").size(), std::size_t(2));
        QCOMPARE(reporter->errors.size(), std::size_t(2));
        QVERIFY(reporter->all.find("background step failed") != std::string::npos);
    }

    void configFileOverridesAndRejectsWrongTypes() {
        QTemporaryDir dir;
        const auto file = std::filesystem::path(dir.path().toStdString()) / "settings.json";
        {
            // The block closes the stream, so the text is on disk before applyFile reads it.
            // Opening it again later replaces the earlier content.
            std::ofstream out(file);
            out << R"({"authBaseUrl":"http://127.0.0.1:9000","unknown":1})";
        }
        app::config::ConfigProduct config;
        config.applyFile(file);
        QCOMPARE(config.authBaseUrl, std::string("http://127.0.0.1:9000"));
        // An unknown key costs a warning and nothing more: the known key beside it still takes
        // effect.
        QCOMPARE(config.settingsWarnings.size(), std::size_t(1));
        QVERIFY(config.settingsWarnings[0].find("\"unknown\"") != std::string::npos);
        {
            std::ofstream out(file);
            // A number where text is expected is refused with an exception, as is broken JSON
            // below, so a start-up cannot go on with half-understood settings.
            out << R"({"sentryDsn": 5})";
        }
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, config.applyFile(file));
        {
            std::ofstream out(file);
            out << "{not json";
        }
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, config.applyFile(file));
    }

    // What an operator needs to mend the settings file: the reason it cannot be read, where the
    // JSON breaks, and which key is misspelt.
    void settingsFileProblemsAreNamed() {
        QTemporaryDir dir;
        const auto file = std::filesystem::path(dir.path().toStdString()) / "settings.json";
        app::config::ConfigProduct config;
        // Turns the outcome into text: the exception's message, or an empty string when the file
        // was accepted. Each call reads the file again.
        const auto failure = [&] {
            try {
                config.applyFile(file);
            } catch (const std::runtime_error& e) {
                return std::string(e.what());
            }
            return std::string();
        };
        // Nothing has been written yet, so the missing file itself is the first problem.
        QVERIFY2(failure().find("no such file") != std::string::npos, failure().c_str());
        {
            std::ofstream out(file);
            out << "{\n  \"authBaseUrl\": \"http://a\",\n  \"payloadsBaseUrl\" \"http://b\"\n}";
        }
        // On the third line, two spaces, the 17 characters of the quoted key and one more space
        // fill columns 1 to 20. The value begins at column 21, where a colon was expected.
        QVERIFY2(failure().find("line 3, column 21") != std::string::npos, failure().c_str());
        {
            std::ofstream out(file);
            // Two things are tried at once: the three bytes of the mark must be skipped, and the
            // key differs from the real one only in the case of "URL".
            out << "\xEF\xBB\xBF{\"authBaseURL\": \"http://127.0.0.1:9000\"}";  // with a byte order
                                                                                // mark
        }
        // Starting from an empty list, the single warning counted below must come from this load.
        config.settingsWarnings.clear();
        QCOMPARE(failure(), std::string());
        QCOMPARE(config.settingsWarnings.size(), std::size_t(1));
        QVERIFY2(
            config.settingsWarnings[0].find("did you mean \"authBaseUrl\"") != std::string::npos,
            config.settingsWarnings[0].c_str());
    }

    // A data folder that cannot be written stops the start-up with its name (the start-up
    // failure window shows it) instead of losing every pairing silently.
    void unwritableDataFolderStopsStartUpNamingIt() {
        QTemporaryDir dir;
        {
            // A plain file stands where a parent folder is needed, so creating the data folder
            // fails whatever rights the user has. Taking away write permission would not stop an
            // administrator.
            std::ofstream blocker(dir.filePath("blocker").toStdString());
            blocker << "a file where the folder should be";
        }
        auto config = std::make_shared<app::config::ConfigProduct>();
        config->dataDir = (dir.path() + "/blocker/data").toStdString();
        config->assetsDir = vitrel::testsupport::assetsDir().toStdString();
        const std::string failure = testsupport::failureText(app::App::init(config));
        QVERIFY2(failure.find("blocker/data") != std::string::npos, failure.c_str());
    }
};

// The macro makes a QCoreApplication only, which is enough for the QML engine, as the one
// component used here imports QtQml and draws nothing.
QTEST_GUILESS_MAIN(StartupTest)
#include "startuptest.moc"
