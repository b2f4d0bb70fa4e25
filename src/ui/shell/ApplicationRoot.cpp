/*
 * Prepares the application for QML and puts its root window on the screen. Both ways of mounting
 * end in the same load step, which builds a fresh engine, gives it its network access, pictures
 * and initial properties, and only then loads the root file. The window's first frame then
 * triggers the report and the queued work, on the GUI thread even when the frame was swapped
 * elsewhere. The first frame handler and the frame watcher are process-wide, while the queued work
 * belongs to one root object and is shared with its frame report.
 */
#include "ui/shell/ApplicationRoot.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <utility>

#include "app/services/assets/ServiceDishImages.h"
#include "support/format/PathText.h"
#include "support/logging/Log.h"
#include "support/registry/ServiceRegistry.h"
#include "support/rest/AlertPresenter.h"
#include "ui/debug/DebugOverlaySource.h"
#include "ui/shell/ImageCacheNetworkFactory.h"
#include "ui/shell/PictureImageProvider.h"
#include "ui/shell/PictureWarnings.h"
#include "ui/shell/QmlAlertPresenter.h"
#include "ui/shell/ScreenPlacement.h"
#include "ui/shell/ToolsNavigator.h"
#include "ui/shell/UiPaths.h"
#include "ui/theme/DesignSource.h"
#include "ui/theme/ScaleSource.h"

// Generated with the modules; referring to them keeps their type registrations linked in.
void qml_register_types_Vitrel_Ui();
void qml_register_types_Vitrel_Ui_Theme();

namespace vitrel::ui::shell {

using support::registry::ServiceRegistry;

namespace {

// A function-local static, so the handler can be set before any root object exists and is the same
// one for all windows.
std::function<void(const QString&)>& firstFrameHandler() {
    static std::function<void(const QString&)> handler;
    return handler;
}

std::function<bool(QQuickWindow&)>& frameWatcher() {
    static std::function<bool(QQuickWindow&)> watcher;
    return watcher;
}

// Walks the scene depth first and stops at the first match. `area` is the part of the window, in
// scene coordinates, that the clipping items above still let through.
bool showsTextWithin(QQuickItem* item, const QString& text, const QRectF& area) {
    // An item's opacity() does not include its parents' opacity. Giving up the whole subtree here
    // is what keeps a text below a transparent parent from counting as shown.
    if (!item->isVisible() || item->opacity() <= 0) return false;
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // Half a pixel of slack on each side absorbs rounding from scaled layouts: in an area 100
    // wide, a text from -0.4 to 100.3 still fits, one that ends at 100.6 does not.
    if (item->inherits("QQuickText") &&
        item->property("text").toString().compare(text, Qt::CaseInsensitive) == 0 &&
        area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect))
        return true;
    // Only clipping items narrow the area: with 0 to 100 from above and a clipping item from 20 to
    // 60, the children must fit into 20 to 60. Children of other items may lie outside their
    // parent.
    const QRectF inner = item->clip() ? area.intersected(rect) : area;
    if (inner.isEmpty()) return false;
    const auto children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [&](QQuickItem* child) { return showsTextWithin(child, text, inner); });
}

}  // namespace

ApplicationRoot::ApplicationRoot() = default;
// Defined here because the header only forward-declares the types its unique_ptr members delete.
ApplicationRoot::~ApplicationRoot() = default;

void ApplicationRoot::registerQmlTypes() {
    // The volatile pointer forces the address to be really stored, so the reference survives
    // optimisation and the linker has to pull in the registration code.
    static void (*volatile keepUi)() = &qml_register_types_Vitrel_Ui;
    static void (*volatile keepTheme)() = &qml_register_types_Vitrel_Ui_Theme;
    (void)keepUi;
    (void)keepTheme;
}

void ApplicationRoot::install(ServiceRegistry& registry) {
    registry.registerLazySingleton<theme::DesignSource>(
        [] { return std::make_shared<theme::DesignSource>(nullptr); });
    registry.registerLazySingleton<theme::ScaleSource>(
        [] { return std::make_shared<theme::ScaleSource>(nullptr); });
    registry.registerLazySingleton<debug::DebugOverlaySource>(
        [] { return std::make_shared<debug::DebugOverlaySource>(nullptr); });
    // Registered under the interface, so the request pipeline can look up a presenter without
    // knowing about QML.
    registry.registerLazySingleton<support::rest::AlertPresenter>(
        [] { return std::make_shared<QmlAlertPresenter>(); });
}

void ApplicationRoot::setFirstFrameHandler(std::function<void(const QString&)> handler) {
    firstFrameHandler() = std::move(handler);
}

void ApplicationRoot::setFrameWatcher(std::function<bool(QQuickWindow&)> watcher) {
    frameWatcher() = std::move(watcher);
}

bool ApplicationRoot::showsText(QQuickWindow& window, const QString& text) {
    return showsTextWithin(window.contentItem(), text,
                           QRectF(0, 0, window.width(), window.height()));
}

void ApplicationRoot::afterFirstFrame(std::function<void()> work) {
    // An empty function is dropped here, since calling it after the frame would throw. Work added
    // once the frame has been reported waits for the next window.
    if (work) m_afterFirstFrame->push_back(std::move(work));
}

bool ApplicationRoot::mount() {
    registerQmlTypes();
    // The theme listens before any screen does, so that a design update reaches the window's
    // cross-fade before the screens redraw.
    if (ServiceRegistry::instance().isRegistered<theme::DesignSource>())
        support::registry::locate<theme::DesignSource>();
    // The theme's fallback family: brand styles name their own family first.
    QFont font = QGuiApplication::font();
    font.setFamilies({font.family(), QStringLiteral("Pragmatica")});
    QGuiApplication::setFont(font);
    // Code that formats with a default-constructed QLocale gives the same output whatever the
    // machine's regional settings are.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    auto navigator = support::registry::locate<ToolsNavigator>();
    // The home screen is opened only on an empty stack; routes that are already there stay as they
    // are.
    if (navigator->depth() == 0) {
        ToolsNavigator::Route home;
        home.source = uiUrl(QStringLiteral("home/ScreenHome.qml"));
        navigator->open(home);
    }
    // The window opens full-screen on its monitor: made at that size and scale straight away,
    // its texts are laid out (and their fonts loaded) once instead of again for the new size.
    QVariantMap size;
    // Without a screen the map stays empty and the root file keeps its own size. The scale is
    // updated before the load, so the first bindings already read the right one.
    if (QScreen* screen = ScreenPlacement::screenFor(ScreenPlacement::choice())) {
        const QRect area = screen->geometry();
        size = {{QStringLiteral("width"), area.width()}, {QStringLiteral("height"), area.height()}};
        if (ServiceRegistry::instance().isRegistered<theme::ScaleSource>())
            support::registry::locate<theme::ScaleSource>()->updateWindow(
                area.width(), area.height(), screen->devicePixelRatio());
    }
    return load(QStringLiteral("shell/AppRoot.qml"), size);
}

// Does without the navigator, the theme and the font set-up, so it can also be used when mounting
// failed before those were ready.
bool ApplicationRoot::mountFailure(const QString& message) {
    registerQmlTypes();
    return load(QStringLiteral("shell/StartupFailure.qml"), {{QStringLiteral("message"), message}});
}

bool ApplicationRoot::load(const QString& relativePath, const QVariantMap& properties) {
    // The old engine has to go first: it borrows the network factory, which may be replaced below.
    m_engine.reset();
    // The engine fetches only the addresses our view-models allowed, through the dish pictures'
    // disk cache (the registry's image cache) when there is one.
    auto& registry = ServiceRegistry::instance();
    QString cacheFolder;
    if (registry.isRegistered<app::services::ServiceDishImages>())
        cacheFolder = QString::fromStdString(support::format::pathToUtf8(
            registry.get<app::services::ServiceDishImages>()->cacheFolder()));
    // The factory is kept as long as the folder is the same. An empty folder stands for having no
    // image service in the registry.
    if (!m_networkFactory || m_networkFactory->cacheFolder() != cacheFolder)
        m_networkFactory = std::make_unique<ImageCacheNetworkFactory>(cacheFolder);
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->setNetworkAccessManagerFactory(m_networkFactory.get());
    PictureImageProvider::install(m_engine.get());
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    if (!properties.isEmpty()) m_engine->setInitialProperties(properties);
    // Connected before the load, so that errors in the root file itself are logged as well.
    QObject::connect(m_engine.get(), &QQmlApplicationEngine::warnings, m_engine.get(),
                     [](const QList<QQmlError>& warnings) {
                         for (const auto& warning : warnings) {
                             const QString text = warning.toString();
                             // A picture that does not load is expected, not an error.
                             if (isPictureLoadWarning(text))
                                 support::logging::log(support::logging::Level::Warning,
                                                       "QML: " + text.toStdString());
                             else
                                 support::logging::logE("QML: " + text.toStdString());
                         }
                     });
    m_engine->load(uiUrl(relativePath));
    if (m_engine->rootObjects().isEmpty()) {
        support::logging::logE("the window could not be created from " +
                               relativePath.toStdString());
        return false;
    }
    // A root object that is not a QQuickWindow still counts as loaded, but gets no placement and
    // no frame report.
    if (auto* window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst())) {
        // The window shows itself on the next turn of the event loop: placed by then.
        new ScreenPlacement(window, ScreenPlacement::choice());
        // Reported as the frame is swapped, ahead of the work that screens start after their
        // first frame. The threaded render loop swaps on its own thread: the report then
        // follows on the GUI thread.
        QObject::connect(
            window, &QQuickWindow::frameSwapped, m_engine.get(),
            [relativePath, after = m_afterFirstFrame] {
                // Holds copies and no pointer to this object, since a queued report may run later
                // than the object lives.
                auto report = [relativePath, after] {
                    support::logging::logI("first frame shown");
                    if (auto& handler = firstFrameHandler()) handler(relativePath);
                    // The list is emptied before its steps run. A step that calls afterFirstFrame
                    // then adds to the new list instead of changing the one being iterated.
                    const auto work = std::exchange(*after, {});
                    for (const auto& step : work) step();
                };
                // The connection is direct, so this code runs on whichever thread swapped the
                // frame, and it is single-shot, so later frames do not report again.
                auto* app = QCoreApplication::instance();
                if (QThread::currentThread() == app->thread())
                    report();
                else
                    QMetaObject::invokeMethod(app, report, Qt::QueuedConnection);
            },
            static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
        // Decided once per load: a watcher set later is not connected to a window that was loaded
        // without one. The queued delivery lets the watcher walk the items on the engine's thread.
        if (frameWatcher()) {
            QObject::connect(
                window, &QQuickWindow::frameSwapped, m_engine.get(),
                [window] {
                    // Fetched on each frame, because a finished watcher is removed for all
                    // windows; the connection stays and then finds nothing to call.
                    auto& watcher = frameWatcher();
                    if (watcher && watcher(*window)) watcher = nullptr;
                },
                Qt::QueuedConnection);
        }
    }
    return true;
}

}  // namespace vitrel::ui::shell
