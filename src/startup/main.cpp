// Entry point: builds the product configuration from the build settings and the command line,
// then runs the start-up; a stop request (SIGTERM, SIGINT, SIGHUP) ends it in order.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "VersionInfo.h"
#include "app/config/Config.h"
#include "platform/PrivateData.h"
#include "startup/App.h"
#include "startup/AppShutdown.h"
#include "startup/SelfCheck.h"
#include "support/format/PathText.h"
#include "support/logging/Log.h"
#include "support/logging/LoggerSetup.h"
#include "ui/shell/ApplicationRoot.h"
#include "ui/shell/DetachedTask.h"
#include "ui/shell/ScreenPlacement.h"

#ifdef _WIN32
#include "platform/windows/DisplayOrientation.h"
#include "platform/windows/StopRequests.h"
#else
#include "platform/posix/StopRequests.h"
#endif

namespace {

// The whole quit is over within this time whatever the broker does.
constexpr std::chrono::seconds kQuitLimit{2};
// The last resort ends the process should anything still hold it this long after a stop
// request: well beyond the orderly quit, so it never cuts that short.
constexpr std::chrono::seconds kHardQuitLimit{5};
// How long the end of main() waits for the broker connection when the event loop ended
// without a stop request (the window closed): within the quit limit with the rest.
constexpr std::chrono::milliseconds kLateStopLimit{1500};

/// The program's own options; Qt's (-platform, ...) come on top.
struct CommandLine {
    QCommandLineOption config{QStringLiteral("config"),
                              QStringLiteral("JSON file with the settings."),
                              QStringLiteral("FILE")};
    QCommandLineOption dataDir{QStringLiteral("data-dir"),
                               QStringLiteral("Folder for preferences, logs and caches."),
                               QStringLiteral("DIR")};
    QCommandLineOption assets{QStringLiteral("assets"),
                              QStringLiteral("Brand bundle folder instead of the bundled one."),
                              QStringLiteral("DIR")};
    QCommandLineOption screen{QStringLiteral("screen"),
                              QStringLiteral("Monitor of the window, by name or index."),
                              QStringLiteral("NAME|INDEX")};
    QCommandLineOption listScreens{QStringLiteral("list-screens"),
                                   QStringLiteral("Print the monitors and quit.")};
    QCommandLineOption logStderr{
        QStringLiteral("log-stderr"),
        QStringLiteral("Mirror log lines (info and up) to standard error.")};
    QCommandLineOption logLevel{
        QStringLiteral("log-level"),
        QStringLiteral("Mirror log lines from LEVEL up (trace, debug, ...)."),
        QStringLiteral("LEVEL")};
    QCommandLineOption exitAfterFirstFrame{
        QStringLiteral("exit-after-first-frame"),
        QStringLiteral("Print the time to the first frame and quit.")};
    QCommandLineOption exitWhenShown{
        QStringLiteral("exit-when-shown"),
        QStringLiteral("Print the time to the first frame that shows TEXT and quit."),
        QStringLiteral("TEXT")};
    QCommandLineOption selfCheck{
        QStringLiteral("self-check"),
        QStringLiteral("Check the installation offscreen (brand, fonts, pictures, plugins, every "
                       "screen and dialog), one line per part, and quit: 0 when all is well.")};

    explicit CommandLine(QCommandLineParser& parser) {
        parser.setApplicationDescription(
            QStringLiteral("Customer display of a POS terminal. Qt's own options work too "
                           "(-platform offscreen)."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOptions({config, dataDir, assets, screen, listScreens, logStderr, logLevel,
                           exitAfterFirstFrame, exitWhenShown, selfCheck});
    }
};

QString versionText() {
    QString text = QString::fromLatin1(vitrel::build::kVersion);
    if (std::strlen(vitrel::build::kGitCommit) > 0)
        text += QStringLiteral(" (git %1)").arg(QString::fromLatin1(vitrel::build::kGitCommit));
    return text;
}

// Help and version need no display: they are answered before the GUI starts.
bool asksForTextOnly(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        for (const char* flag : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], flag) == 0) return true;
    }
    return false;
}

bool hasArgument(int argc, char* argv[], const char* wanted) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], wanted) == 0) return true;
    return false;
}

QCoro::Task<> selfCheckAndQuit(std::shared_ptr<vitrel::app::config::Config> config) {
    const int status = co_await vitrel::app::SelfCheck::run(std::move(config));
    QCoreApplication::exit(status);
}

QCoro::Task<> stopAndQuit() {
    co_await vitrel::app::stopServices();
    vitrel::support::logging::logI("stopped");
    QCoreApplication::exit(0);
}

void requestStop(const char* signalName) {
    vitrel::support::logging::logI(std::string("stop requested (") + signalName +
                                   "): closing the broker connection");
    vitrel::ui::shell::startDetached(stopAndQuit(), "stop");
}

}  // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    vitrel::platform::restrictNewFiles();  // the data folder and its files: 0700, 0600
    QCoreApplication::setApplicationName(QStringLiteral("vitrel-display"));
    QCoreApplication::setOrganizationName(QStringLiteral("vitrel"));
    QCoreApplication::setApplicationVersion(versionText());

    if (asksForTextOnly(argc, argv)) {
        QCoreApplication core(argc, argv);
        QCommandLineParser parser;
        const CommandLine options(parser);
        parser.process(core);  // prints the text and ends the process
        return 0;
    }

    // The self-check needs no display: offscreen unless -platform says otherwise.
    const bool selfCheck = hasArgument(argc, argv, "--self-check");
    if (selfCheck && !hasArgument(argc, argv, "-platform"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication app(argc, argv);
#ifdef _WIN32
    if (!vitrel::platform::windows::lockLandscapeOrientation())
        std::fprintf(stderr, "vitrel-display: the screen rotation stays as the system sets it\n");
#endif

    QCommandLineParser parser;
    const CommandLine options(parser);
    parser.process(app);

    if (parser.isSet(options.listScreens)) {
        std::fputs(qPrintable(vitrel::ui::shell::ScreenPlacement::describeMonitors()), stdout);
        return 0;
    }

    auto config = std::make_shared<vitrel::app::config::ConfigProduct>();
    try {
        if (parser.isSet(options.config))
            config->applyFile(
                vitrel::support::format::pathFromQString(parser.value(options.config)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vitrel-display: %s\n", e.what());
        return 2;
    }
    for (const auto& warning : config->settingsWarnings)
        std::fprintf(stderr, "vitrel-display: warning: %s\n", warning.c_str());
    // Paths from Qt's text in UTF-8 (a Cyrillic profile folder on Windows included).
    using vitrel::support::format::pathFromQString;
    config->dataDir =
        pathFromQString(parser.isSet(options.dataDir)
                            ? parser.value(options.dataDir)
                            : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    config->assetsDir =
        pathFromQString(parser.isSet(options.assets)
                            ? parser.value(options.assets)
                            : QCoreApplication::applicationDirPath() + QStringLiteral("/assets"));
    config->logToStderr = parser.isSet(options.logStderr);
    if (parser.isSet(options.logLevel)) {
        const auto level =
            vitrel::support::logging::levelFromName(parser.value(options.logLevel).toStdString());
        if (!level) {
            std::fprintf(stderr,
                         "vitrel-display: unknown log level \"%s\" (trace, debug, info, warning, "
                         "error)\n",
                         qPrintable(parser.value(options.logLevel)));
            return 2;
        }
        vitrel::support::logging::setStderrLevel(*level);
        config->logToStderr = true;
    }
    // The self-check keeps the kiosk's preferences and pairing out of it and reports nothing.
    QTemporaryDir selfCheckData;
    if (selfCheck) {
        config->dataDir = pathFromQString(selfCheckData.path());
        config->sentryDsn.clear();
    }
    if (parser.isSet(options.screen)) config->screen = parser.value(options.screen).toStdString();
    vitrel::ui::shell::ScreenPlacement::setChoice(QString::fromStdString(config->screen));
    const QString dataDir = vitrel::support::format::pathToQString(config->dataDir);
    QDir().mkpath(dataDir);
    // One display per data folder: two would overwrite each other's preferences (the pairing)
    // and share the broker's messages. A lock left by a process that is gone is taken over.
    QLockFile instanceLock(dataDir + QStringLiteral("/vitrel-display.lock"));
    instanceLock.setStaleLockTime(0);
    if (!instanceLock.tryLock(0) && instanceLock.error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString application;
        if (!instanceLock.getLockInfo(&pid, &host, &application)) pid = 0;
        std::fprintf(stderr, "vitrel-display: already running on the data folder %s (pid %lld)\n",
                     qPrintable(QDir::toNativeSeparators(dataDir)), static_cast<long long>(pid));
        return 1;
    }
    // Any other failure to lock (a folder that cannot be written) is left to the start-up, which
    // shows its failure window naming the folder.

    vitrel::support::logging::setDataFolder(config->dataDir);
    vitrel::support::logging::setStderrMirror(config->logToStderr);

#ifdef _WIN32
    if (!vitrel::platform::windows::installStopRequests(&app, requestStop))
        std::fprintf(stderr, "vitrel-display: stop requests keep their default handling\n");
#else
    if (!vitrel::platform::posix::installStopRequests(&app, requestStop, kHardQuitLimit))
        std::fprintf(stderr, "vitrel-display: stop signals keep their default action\n");
#endif

    if (parser.isSet(options.exitAfterFirstFrame)) {
        vitrel::ui::shell::ApplicationRoot::setFirstFrameHandler([sinceStart](const QString& root) {
            std::printf("first frame shown after %lld ms (%s)\n",
                        static_cast<long long>(sinceStart.elapsed()), qPrintable(root));
            std::fflush(stdout);
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        });
    }

    if (parser.isSet(options.exitWhenShown)) {
        const QString text = parser.value(options.exitWhenShown);
        vitrel::ui::shell::ApplicationRoot::setFrameWatcher([sinceStart, text](QQuickWindow& w) {
            if (!vitrel::ui::shell::ApplicationRoot::showsText(w, text)) return false;
            std::printf("\"%s\" shown after %lld ms\n", qPrintable(text),
                        static_cast<long long>(sinceStart.elapsed()));
            std::fflush(stdout);
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
            return true;
        });
    }

    if (selfCheck)
        vitrel::ui::shell::startDetached(selfCheckAndQuit(config), "self-check");
    else
        vitrel::ui::shell::startDetached(vitrel::app::App::start(config), "App.start");
    const int status = app.exec();
    // The services go while the application object is still there.
    vitrel::app::releaseServices(kLateStopLimit);
    std::fflush(nullptr);
    return status;
}
