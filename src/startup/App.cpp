#include "startup/App.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryFile>
#include <QThread>
#include <QtGlobal>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>

#include "app/branding/design/ServiceMirvelBaseUrl.h"
#include "app/branding/design/ServiceMirvelBuildConfig.h"
#include "app/branding/design/ServiceMirvelDesign.h"
#include "app/branding/fonts/FontsLoader.h"
#include "app/branding/text/Translate.h"
#include "app/branding/text/TranslatorService.h"
#include "app/config/Config.h"
#include "app/services/assets/ServiceAssets.h"
#include "app/services/assets/ServiceDishImages.h"
#include "app/services/health/ServiceLinkHealth.h"
#include "app/services/intake/IntakeSetup.h"
#include "app/services/intake/ServiceAppContext.h"
#include "app/services/intake/ServiceRabbit.h"
#include "app/services/link/LinkSetup.h"
#include "app/services/link/ServiceAuth.h"
#include "app/services/link/ServiceDevice.h"
#include "app/services/link/ServicePayloads.h"
#include "app/services/link/ServiceTerminals.h"
#include "app/services/scale/ServiceDisplayScale.h"
#include "platform/PrivateData.h"
#include "support/app/ToolsDevice.h"
#include "support/debug/ServiceMirvelDebug.h"
#include "support/debug/SlowRequests.h"
#include "support/events/ToolsEventBus.h"
#include "support/events/UtilsTimer.h"
#include "support/figma/ToolsFigma.h"
#include "support/format/PathText.h"
#include "support/logging/ExceptionText.h"
#include "support/logging/Log.h"
#include "support/logging/LogText.h"
#include "support/logging/LoggerSetup.h"
#include "support/registry/ServiceRegistry.h"
#include "support/reporting/ErrorReporter.h"
#include "support/rest/FailureReporter.h"
#include "support/rest/ProgressHost.h"
#include "support/rest/Toaster.h"
#include "support/secrets/SecretCipher.h"
#include "support/secrets/SecretProtector.h"
#include "support/storage/ToolsStorage.h"
#include "ui/debug/DebugFiles.h"
#include "ui/shell/ApplicationRoot.h"
#include "ui/shell/PictureWarnings.h"
#include "ui/shell/ToolsFlushbar.h"
#include "ui/shell/ToolsNavigator.h"
#include "ui/shell/ToolsProgressIndicator.h"
#include "ui/shell/UiPaths.h"

namespace vitrel::app {

using support::registry::ServiceRegistry;
using namespace support::logging;

namespace {

template <class T>
std::shared_ptr<T> get() {
    return ServiceRegistry::instance().get<T>();
}

QtMessageHandler g_previousHandler = nullptr;

QString pathQString(const std::filesystem::path& path) {
    return support::format::pathToQString(path);
}

// The mounted UI; released before the application object goes away.
std::unique_ptr<ui::shell::ApplicationRoot> g_root;

// The preferences written during the start-up reach the disk after its first frame (or
// now, when there is none).
void releaseStartupWrites() {
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<support::storage::ToolsStorage>())
        registry.get<support::storage::ToolsStorage>()->releaseWrites();
}

void keepRootUntilQuit() {
    static bool connected = false;
    if (connected || !QCoreApplication::instance()) return;
    connected = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
        releaseStartupWrites();
        g_root.reset();
    });
}

bool isOnUiThread() {
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void reportUnhandled(const std::string& type, const std::string& text, const std::string& where) {
    if (!isOnUiThread()) return;  // the reporter belongs to the UI thread
    try {
        if (auto reporter = support::rest::failureReporter())
            reporter->reportError(
                {type, text, where.empty() ? std::nullopt : std::optional(where)});
    } catch (...) {
    }
}

// Errors the UI framework reports (critical Qt messages, QML and JavaScript errors and warnings)
// are printed the usual way, logged as unhandled errors and reported.
void frameworkErrorHook(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // The framework's messages quote outside text (a picture's address, a dish name): they reach
    // standard error masked and on one line, like every log line.
    if (g_previousHandler)
        g_previousHandler(type, context,
                          QString::fromStdString(support::logging::LogText::clean(
                              text.toStdString(), support::logging::LogText::kMaxErrorBytes)));
    static thread_local bool inside = false;  // a report that warns must not come back here
    if (inside || !App::isFrameworkError(type, context)) return;
    inside = true;
    const QString where =
        context.file
            ? QStringLiteral("%1:%2").arg(QString::fromUtf8(context.file)).arg(context.line)
            : QString();
    if (App::isPictureLoadWarning(type, text)) {
        log(Level::Warning,
            "Picture not loaded: " + text.toStdString() +
                (where.isEmpty() ? std::string() : " (" + where.toStdString() + ")"));
        inside = false;
        return;
    }
    logUnhandledError(text.toStdString(), where.toStdString());
    reportUnhandled("FrameworkError", text.toStdString(), where.toStdString());
    inside = false;
}

void uncaughtErrorHook() {
    const auto current = std::current_exception();
    const std::string text = current ? describeException(current) : "unknown error";
    // Written before the abort, also when the failing thread is not the UI thread.
    writeUnhandledErrorNow(text, "");
    if (current) reportUnhandled("UncaughtError", text, "");
    std::abort();  // the platform's default handling still runs
}

}  // namespace

QCoro::Task<> AppSupport::init() {
    auto storage = get<support::storage::ToolsStorage>();
    // A data folder that cannot be written would lose every pairing without a word: the
    // display says so instead of starting.
    const QString folder = pathQString(storage->filePath().parent_path());
    QDir().mkpath(folder);
    QTemporaryFile probe(folder + QStringLiteral("/.write-check-XXXXXX"));
    if (!probe.open() || probe.write("ok", 2) != 2 || !probe.flush()) {
        throw std::runtime_error("Папка данных недоступна для записи: " + folder.toStdString() +
                                 " (" + probe.errorString().toStdString() + ")");
    }
    probe.close();
    // The folder holds the pairing, the guests' orders in the log file and the exports: its
    // user's alone (new files are made so by the entry point; an older folder is tightened).
    if (const int tightened = platform::tightenPrivateFolder(storage->filePath().parent_path());
        tightened > 0)
        logI("data folder made private to its user (0700, files 0600): " +
             std::to_string(tightened) + " entries changed in " + folder.toStdString());
    // Exports are removed once handed over; what a display without a save-as dialog left
    // behind goes after a day.
    if (const int removed = ui::debug::DebugFiles::removeOldExports(folder, std::chrono::hours(24));
        removed > 0)
        logI("old export files removed: " + std::to_string(removed));
    storage->init();
    // No disk sync before the first frame: what the start-up stores (the terminal id of a new
    // installation, for one) is written once the first frame is shown, and after 5 s at the
    // latest, should the window never be drawn (a monitor that is switched off).
    storage->holdWrites(std::chrono::seconds(5));
    co_return;
}

QCoro::Task<> setupSupportDI(std::shared_ptr<const config::Config> config) {
    auto& r = ServiceRegistry::instance();
    using namespace support::app;
    const auto dataDir = config->dataDir;
    r.registerLazySingleton<support::storage::ToolsStorage>([dataDir] {
        return std::make_shared<support::storage::ToolsStorage>(dataDir, platform::syncFolder);
    });
    r.registerLazySingleton<ui::shell::ToolsFlushbar>([] {
        return std::make_shared<ui::shell::ToolsFlushbar>(
            [] { return AppSupport::color_flushbar_message; },
            [] { return AppSupport::color_flushbar_error; });
    });
    r.registerLazySingleton<support::rest::Toaster>([] {
        return std::static_pointer_cast<support::rest::Toaster>(get<ui::shell::ToolsFlushbar>());
    });
    r.registerLazySingleton<ui::shell::ToolsNavigator>(
        [] { return std::make_shared<ui::shell::ToolsNavigator>(nullptr); });
    r.registerLazySingleton<ToolsDevice>([] { return std::make_shared<ToolsDevice>(); });
    // ToolsMapper is a set of pure functions and needs no registration.
    const auto figmaHost = config->figmaApiBaseUrl;
    r.registerLazySingleton<support::figma::ToolsFigma>([figmaHost] {
        return std::make_shared<support::figma::ToolsFigma>(get<support::storage::ToolsStorage>(),
                                                            figmaHost);
    });
    r.registerLazySingleton<support::events::ToolsEventBus>(
        [] { return std::make_shared<support::events::ToolsEventBus>(); });
    const auto assets = config->assetsDir;
    r.registerLazySingleton<branding::TranslatorService>(
        [assets] { return std::make_shared<branding::TranslatorService>(assets); });
    r.registerLazySingleton<ui::shell::ToolsProgressIndicator>(
        [] { return std::make_shared<ui::shell::ToolsProgressIndicator>(nullptr); });
    r.registerLazySingleton<support::rest::ProgressHost>([] {
        return std::static_pointer_cast<support::rest::ProgressHost>(
            get<ui::shell::ToolsProgressIndicator>());
    });
    r.registerFactoryParam<support::events::UtilsTimer, std::chrono::milliseconds,
                           support::events::UtilsTimer::Callback>(
        [](std::chrono::milliseconds period, support::events::UtilsTimer::Callback callback) {
            auto timer = std::make_shared<support::events::UtilsTimer>(period, std::move(callback));
            timer->start();
            return timer;
        });
    registerLogger(false);
    co_return;
}

QCoro::Task<> setupDI(std::shared_ptr<const config::Config> config) {
    co_await setupSupportDI(config);
    auto& r = ServiceRegistry::instance();
    const auto assets = config->assetsDir;
    r.registerLazySingleton<branding::Translate>(
        [assets] { return std::make_shared<branding::Translate>(assets); });
    r.registerLazySingleton<branding::ServiceMirvelDesign>([] {
        auto design = std::make_shared<branding::ServiceMirvelDesign>();
        // textSwitch scales font sizes by the display's font factor.
        design->setFontFactor([] { return get<services::ServiceDisplayScale>()->fontFactor(); });
        return design;
    });
    r.registerLazySingleton<branding::ServiceMirvelBuildConfig>(
        [assets] { return std::make_shared<branding::ServiceMirvelBuildConfig>(assets); });
    r.registerLazySingleton<support::debug::SlowRequests>(
        [] { return std::make_shared<support::debug::SlowRequests>(); });
    r.registerLazySingleton<support::debug::ServiceMirvelDebug>([] {
        return std::make_shared<support::debug::ServiceMirvelDebug>(
            get<support::storage::ToolsStorage>(), get<support::debug::SlowRequests>());
    });
    r.registerLazySingleton<branding::ServiceMirvelBaseUrl>(
        [] { return std::make_shared<branding::ServiceMirvelBaseUrl>(); });
    const auto dataDir = config->dataDir;
    r.registerLazySingleton<services::ServiceAssets>(
        [assets, dataDir] { return std::make_shared<services::ServiceAssets>(assets, dataDir); });
    r.registerLazySingleton<services::ServiceDishImages>([dataDir] {
        return std::make_shared<services::ServiceDishImages>(
            dataDir / "image_cache",
            services::ServiceDishImages::Collaborators{
                .bus = get<support::events::ToolsEventBus>(),
                .mode =
                    [] {
                        return get<branding::ServiceMirvelDesign>()->designConfig().text(
                            "background_dish");
                    },
                .storedConcurrentFetches = get<support::storage::ToolsStorage>()->getStringNullable(
                    services::ServiceDishImages::keyConcurrentFetches)});
    });
    r.registerLazySingleton<support::secrets::SecretProtector>([dataDir] {
        return std::make_shared<support::secrets::SecretProtector>(
            platform::userSecretCipher(dataDir));
    });
    services::registerLinkServices(r);
    services::registerIntakeServices(r);
    r.registerLazySingleton<services::ServiceLinkHealth>([] {
        return std::make_shared<services::ServiceLinkHealth>(
            services::ServiceLinkHealth::Sources{.payloads = get<services::ServicePayloads>(),
                                                 .intake = get<services::ServiceRabbit>(),
                                                 .terminals = get<services::ServiceTerminals>()});
    });
    r.registerLazySingleton<services::ServiceDisplayScale>(
        [] { return std::make_shared<services::ServiceDisplayScale>(); });
    const auto dsn = config->sentryDsn;
    r.registerLazySingleton<support::reporting::ErrorReporter>([dsn] {
        support::reporting::ErrorReporter::Options options;
        options.dsn = dsn;
        return std::make_shared<support::reporting::ErrorReporter>(options);
    });
}

QCoro::Task<> App::init(std::shared_ptr<config::Config> config) {
    AppSupport::color_flushbar_message = 0xFF8FC056;  // the toast colour until a design says else
    ServiceRegistry::instance().registerSingleton<config::Config>(config);
    co_await setupDI(config);  // every service, registered lazily
    installErrorHooks();       // framework warnings and uncaught errors are logged and reported
    // The guest's display is landscape with dark system bars where the platform has them.
    get<support::app::ToolsDevice>()->lockScreenLandscape();
    get<support::app::ToolsDevice>()->setStatusBarDark();
    co_await AppSupport::init();  // the data folder must be writable; preferences are read
    logI("preferences open in " + pathQString(config->dataDir).toStdString());
    for (const auto& warning : config->settingsWarnings) log(Level::Warning, warning);
    // The UI toolkit is the QGuiApplication of the entry point; the root window opens in full
    // screen when it is mounted.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        logI("no GUI application: the UI will not be mounted");
    // The progress overlay's content, shown by any request that asks for it.
    get<ui::shell::ToolsProgressIndicator>()->setContentSource(App::buildProgressDialog());
    co_await get<branding::Translate>()->init();  // the brand's texts
    logI("translations loaded: " + std::to_string(get<branding::Translate>()->size()));
    // The brand's build configuration (the bundle's file, or the debug source with its fonts),
    // then the bundle's asset list.
    branding::ServiceMirvelBuildConfig::setBuiltInDebugSource(
        config->debugConfigUrl, config->debugConfigSecret, config->devServerUrl);
    {
        const auto assetsDir = config->assetsDir;
        const auto dataDir = config->dataDir;
        get<branding::ServiceMirvelBuildConfig>()->setFontsDownloader(
            [assetsDir, dataDir](QByteArray document, std::string host) -> QCoro::Task<> {
                co_await branding::FontsLoader(assetsDir, dataDir).download(document, host);
            });
    }
    co_await get<branding::ServiceMirvelBuildConfig>()->init();
    co_await get<services::ServiceAssets>()->init();
    // The design mock-up overlay's token; the overlay is drawn over the whole UI.
    get<support::figma::ToolsFigma>()->init(config->figmaToken);
    // The stored token, device name, pairing and connect reply; the intake service starts
    // listening for contexts.
    get<services::ServiceAuth>()->init();
    get<services::ServiceDevice>()->init();
    const auto deviceName = co_await get<services::ServiceDevice>()->getDeviceName();
    logI("device name: " + deviceName);
    get<services::ServicePayloads>()->init();
    get<services::ServiceTerminals>()->init();
    // A picture that failed on screen is tried again through the pictures' cache.
    get<services::ServiceAppContext>()->setImageProbe([](std::string url) -> QCoro::Task<bool> {
        auto& registry = ServiceRegistry::instance();
        if (!registry.isRegistered<services::ServiceDishImages>()) co_return true;
        co_return co_await registry.get<services::ServiceDishImages>()->probe(std::move(url));
    });
    // The debug screen is reachable, and a debug lock left by a crash is lifted.
    auto debug = get<support::debug::ServiceMirvelDebug>();
    debug->setDebugEnabled();
    debug->clearDebugLock();
    // The dish pictures' cache manager comes with the window (ApplicationRoot).
}

QCoro::Task<> App::start(std::shared_ptr<config::Config> config) {
    std::optional<std::string> failure;
    try {
        co_await App::init(config);
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown error";
    }
    if (failure) {
        // Nothing is retried; the display says it did not start instead of staying blank.
        logUnhandledError(*failure, "App.init");
        releaseStartupWrites();
        keepRootUntilQuit();
        g_root = std::make_unique<ui::shell::ApplicationRoot>();
        g_root->mountFailure(QString::fromStdString(*failure));
        co_return;
    }
    // The error-reporting client is initialised here, right before the application root: from
    // now on failed requests and unhandled errors are reported.
    ServiceRegistry::instance().registerLazySingleton<support::rest::FailureReporter>([] {
        return std::static_pointer_cast<support::rest::FailureReporter>(
            get<support::reporting::ErrorReporter>());
    });
    if (!instanceApp()) {
        releaseStartupWrites();
        g_root->mountFailure(QStringLiteral("Окно дисплея не удалось создать."));
        co_return;
    }
    logI("start-up complete");
}

bool App::isFrameworkError(QtMsgType type, const QMessageLogContext& context) {
    if (type == QtCriticalMsg || type == QtFatalMsg) return true;
    if (type != QtWarningMsg) return false;
    const std::string_view category = context.category ? context.category : "";
    if (category == "qml" || category == "js") return true;
    const std::string_view file = context.file ? context.file : "";
    return file.ends_with(".qml") || file.ends_with(".js") || file.ends_with(".mjs");
}

bool App::isPictureLoadWarning(QtMsgType type, const QString& text) {
    return type == QtWarningMsg && ui::shell::isPictureLoadWarning(text);
}

void App::installErrorHooks() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    g_previousHandler = qInstallMessageHandler(frameworkErrorHook);
    std::set_terminate(uncaughtErrorHook);
}

std::shared_ptr<ui::shell::ToolsNavigator> App::navigatorKey() {
    return get<ui::shell::ToolsNavigator>();
}

bool App::instanceApp() {
    keepRootUntilQuit();
    ui::shell::ApplicationRoot::install(ServiceRegistry::instance());
    // The error-reporting client's navigator observer: route changes become breadcrumbs.
    navigatorKey()->addRouteObserver([](const QString& action, const QString& routeName) {
        auto& registry = ServiceRegistry::instance();
        if (!registry.isRegistered<support::reporting::ErrorReporter>()) return;
        registry.get<support::reporting::ErrorReporter>()->addBreadcrumb(
            "navigation", action.toStdString() + " " + routeName.toStdString());
    });
    g_root = std::make_unique<ui::shell::ApplicationRoot>();
    g_root->afterFirstFrame(releaseStartupWrites);
    return g_root->mount();
}

QUrl App::buildProgressDialog() {
    return ui::shell::uiUrl(QStringLiteral("shell/AppProgressDialog.qml"));
}

}  // namespace vitrel::app
