// Entry point: builds the product configuration from the build settings and the command line,
// then runs the start-up.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/App.h"
#include "app/config/Config.h"
#include "support/format/PathText.h"
#include "support/logging/LoggerSetup.h"
#include "ui/shell/ApplicationRoot.h"
#include "ui/shell/DetachedTask.h"

#ifdef _WIN32
#include "platform/windows/DisplayOrientation.h"
#endif

int main(int argc, char* argv[]) {
    // Started before anything else, so the first-frame time includes creating the application
    // object and reading the settings.
    QElapsedTimer sinceStart;
    sinceStart.start();
    // Qt builds AppDataLocation from the organization and application names, so both must be set
    // before the default data folder is worked out below.
    QCoreApplication::setApplicationName(QStringLiteral("vitrel-display"));
    QCoreApplication::setOrganizationName(QStringLiteral("vitrel"));
    QGuiApplication app(argc, argv);
#ifdef _WIN32
    // A refusal is not fatal. It goes to standard error because the log folder is not set yet.
    if (!vitrel::platform::windows::lockLandscapeOrientation())
        std::fprintf(stderr, "vitrel-display: the screen rotation stays as the system sets it\n");
#endif

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Customer display of a POS terminal"));
    parser.addHelpOption();
    const QCommandLineOption configOption(QStringLiteral("config"),
                                          QStringLiteral("JSON file with build settings."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption dataOption(QStringLiteral("data-dir"),
                                        QStringLiteral("Folder for preferences and logs."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption assetsOption(QStringLiteral("assets"),
                                          QStringLiteral("Brand bundle folder."),
                                          QStringLiteral("DIR"));
    const QCommandLineOption stderrOption(QStringLiteral("log-stderr"),
                                          QStringLiteral("Mirror log lines to standard error."));
    const QCommandLineOption exitOption(
        QStringLiteral("exit-after-first-frame"),
        QStringLiteral("Print the time from start to the first frame and quit (start-up "
                       "measurements)."));
    parser.addOptions({configOption, dataOption, assetsOption, stderrOption, exitOption});
    // Prints the help or reports an unknown option and ends the process itself, so the code below
    // sees only a valid command line.
    parser.process(app);

    auto config = std::make_shared<vitrel::app::config::ConfigProduct>();
    try {
        if (parser.isSet(configOption))
            config->applyFile(vitrel::support::format::pathFromQString(parser.value(configOption)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vitrel-display: %s\n", e.what());
        // An unreadable settings file stops the start with exit code 2; the warnings below are
        // only printed and the start goes on.
        return 2;
    }
    for (const auto& warning : config->settingsWarnings)
        std::fprintf(stderr, "vitrel-display: warning: %s\n", warning.c_str());
    // Paths from Qt's text in UTF-8 (a Cyrillic profile folder on Windows included).
    using vitrel::support::format::pathFromQString;
    // Assigned after applyFile, so for both folders and the log mirror the command line or the
    // default given here wins over the file.
    config->dataDir = pathFromQString(parser.isSet(dataOption)
                                          ? parser.value(dataOption)
                                          : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    config->assetsDir = pathFromQString(parser.isSet(assetsOption)
                                            ? parser.value(assetsOption)
                                            : QCoreApplication::applicationDirPath() + QStringLiteral("/assets"));
    config->logToStderr = parser.isSet(stderrOption);
    // Creates missing parent folders too, before the logger is pointed at the folder.
    QDir().mkpath(vitrel::support::format::pathToQString(config->dataDir));

    vitrel::support::logging::setDataFolder(config->dataDir);
    vitrel::support::logging::setStderrMirror(config->logToStderr);

    if (parser.isSet(exitOption)) {
        // Installed before App::start, so the first frame cannot be missed. The timer is captured
        // by value, and the copy keeps the same starting point.
        vitrel::ui::shell::ApplicationRoot::setFirstFrameHandler([sinceStart](const QString& root) {
            std::printf("first frame shown after %lld ms (%s)\n",
                        static_cast<long long>(sinceStart.elapsed()), qPrintable(root));
            // Standard output is buffered when it goes to a pipe or a file; flushing hands the
            // line over at once.
            std::fflush(stdout);
            // Posted to the event loop, so the handler returns first; quit() has no effect while
            // exec() is not yet running.
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        });
    }

    // Comes before exec(), whose event loop then drives whatever the start-up still waits for.
    vitrel::ui::shell::startDetached(vitrel::app::App::start(config), "App.start");
    return app.exec();
}
