#pragma once
// Mounting the UI: the QML module's types, the QML-facing sources in the registry, and the
// root window with the home screen as the navigator's first route.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QQmlApplicationEngine;
class QQuickWindow;

namespace vitrel::support::registry {
class ServiceRegistry;
}

namespace vitrel::ui::shell {

class ImageCacheNetworkFactory;

class ApplicationRoot {
public:
    ApplicationRoot();
    ~ApplicationRoot();

    /// Makes sure the Vitrel.Ui types are registered (the module is a static library).
    static void registerQmlTypes();
    /// Registers, as lazy singletons, what QML reads from the registry (DesignSource,
    /// ScaleSource, DebugOverlaySource) and the QML alert presenter of the request pipeline.
    /// Needs ToolsEventBus, ServiceMirvelDesign and ServiceDisplayScale at the first lookup.
    static void install(support::registry::ServiceRegistry& registry);

    /// Theme font fallback, locale, the home screen, then the root window. False (and an error
    /// line) when the root could not be created.
    bool mount();
    /// A window that says the start-up failed, with the reason.
    bool mountFailure(const QString& message);

    QQmlApplicationEngine* engine() const { return m_engine.get(); }

    /// Runs `work` once, right after the first frame of the next window mounted from here has
    /// been shown (after the first frame handler): for what the first picture does not need.
    void afterFirstFrame(std::function<void()> work);

    /// Called right after the first frame of each window mounted from here has been shown
    /// (after the "first frame shown" line), with the window's QML file ("shell/AppRoot.qml");
    /// for start-up measurements.
    static void setFirstFrameHandler(std::function<void(const QString& rootFile)> handler);
    /// Called after every frame of the windows mounted from here until it returns true; for
    /// measurements of what a frame shows (see showsText).
    static void setFrameWatcher(std::function<bool(QQuickWindow& window)> watcher);
    /// The window's scene holds a text item with this text (case ignored) that lies wholly
    /// within the window and within every clipping item above it, visible and not transparent.
    static bool showsText(QQuickWindow& window, const QString& text);

private:
    bool load(const QString& relativePath, const QVariantMap& properties);

    // Outlives the engine, which only borrows it.
    std::unique_ptr<ImageCacheNetworkFactory> m_networkFactory;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Shared with the frame report, which may run after this object is gone.
    std::shared_ptr<std::vector<std::function<void()>>> m_afterFirstFrame =
        std::make_shared<std::vector<std::function<void()>>>();
};

}  // namespace vitrel::ui::shell
