/*
 * Backs the debug icon: it derives the icon's colours from the active design and opens the two
 * debug screens behind the PIN check. A design event on the bus re-evaluates the cached preset
 * flag, and the colours are announced as changed when that flag flips. Both ways in run as
 * detached coroutines that hold no pointer to this object, so they may outlive it.
 */
#include "ui/debug/DebugOverlaySource.h"

#include <QJSEngine>
#include <QTimer>

#include "app/branding/design/ServiceMirvelDesign.h"
#include "support/debug/ServiceMirvelDebug.h"
#include "support/events/ToolsEventBus.h"
#include "support/logging/LoggerSetup.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/debug/DebugGate.h"
#include "ui/debug/DebugPayloadHandle.h"
#include "ui/shell/DetachedTask.h"
#include "ui/shell/ToolsNavigator.h"
#include "ui/shell/UiPaths.h"

namespace vitrel::ui::debug {

using support::registry::ServiceRegistry;

namespace {

// A design that reports neither classic nor modern counts as basic, and so does a missing design
// service.
bool basicPreset() {
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<app::branding::ServiceMirvelDesign>()) return true;
    const auto design = registry.get<app::branding::ServiceMirvelDesign>();
    return !design->isClassic() && !design->isModern();
}

}  // namespace

DebugOverlaySource::DebugOverlaySource(QObject* parent) : QObject(parent), m_basic(basicPreset()) {
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<support::events::ToolsEventBus>()) {
        auto bus = registry.get<support::events::ToolsEventBus>();
        m_subscription = bus->listen<app::branding::EventDesignUpdate>(
            [this](const app::branding::EventDesignUpdate&) {
                const bool basic = basicPreset();
                // An update that leaves the flag as it was emits nothing, so the colour bindings
                // are not read again.
                if (basic == m_basic) return;
                m_basic = basic;
                Q_EMIT styleChanged();
            });
    }
}

DebugOverlaySource::~DebugOverlaySource() {}

DebugOverlaySource* DebugOverlaySource::create(QQmlEngine*, QJSEngine*) {
    auto* source = support::registry::locate<DebugOverlaySource>().get();
    // The registry holds the instance; without C++ ownership the QML engine could delete an object
    // that others still use.
    QJSEngine::setObjectOwnership(source, QJSEngine::CppOwnership);
    return source;
}

bool DebugOverlaySource::isDebugEnabled() const {
    auto& registry = ServiceRegistry::instance();
    return registry.isRegistered<support::debug::ServiceMirvelDebug>() &&
           registry.get<support::debug::ServiceMirvelDebug>()->isDebugEnabled();
}

void DebugOverlaySource::overlayCreated() {
    // The zero timer waits for the next pass of the event loop, and with this as its context the
    // call is dropped if the object goes first.
    QTimer::singleShot(0, this, [] {
        auto& registry = ServiceRegistry::instance();
        if (!registry.isRegistered<support::debug::ServiceMirvelDebug>()) return;
        support::logging::updateLogger(
            registry.get<support::debug::ServiceMirvelDebug>()->isSavedLogsInFile());
    });
}

namespace {

QCoro::Task<> openDebugScreenAfterPin() {
    if (!co_await DebugGate::pass()) co_return;
    auto navigator = support::registry::locate<shell::ToolsNavigator>();
    // Asked again although openDebugScreen has checked it: the navigator may lose its screen while
    // the PIN dialog is open.
    if (!navigator->hasContext()) co_return;
    navigator->pushPlatformStyle(shell::uiUrl(QStringLiteral("debug/ScreenDebug.qml")));
}

QCoro::Task<> openPayloadAfterPin(support::debug::DebugPayload payload) {
    if (!co_await DebugGate::pass()) co_return;
    // The viewer's page keeps the payload while it is open.
    auto* copy = new DebugPayloadHandle(std::move(payload));
    // The handle has no parent, so the engine's garbage collector has to free it once the page
    // lets go of it.
    QJSEngine::setObjectOwnership(copy, QJSEngine::JavaScriptOwnership);
    support::registry::locate<shell::ToolsNavigator>()->pushPage(
        shell::uiUrl(QStringLiteral("debug/ScreenDebugData.qml")),
        {{QStringLiteral("payload"), QVariant::fromValue<QObject*>(copy)}});
}

}  // namespace

void DebugOverlaySource::openDebugScreen() {
    if (!support::registry::locate<shell::ToolsNavigator>()->hasContext()) return;
    shell::startDetached(openDebugScreenAfterPin(), "DebugOverlay.openDebugScreen");
}

void DebugOverlaySource::openPayload(QObject* payload) {
    // The cast gives null both for a null argument and for an object of another type.
    auto* handle = qobject_cast<DebugPayloadHandle*>(payload);
    if (!handle) return;
    // Taken now: the screen may rebuild its payload while the PIN is typed.
    shell::startDetached(openPayloadAfterPin(handle->payload()), "DebugOverlay.openPayload");
}

QColor DebugOverlaySource::iconBackground() const {
    // Alpha 31 of 255 is about 12 %.
    return m_basic ? QColor(0, 0, 0, 31) : QColor(255, 255, 255, 31);
}

QColor DebugOverlaySource::iconColor() const {
    return m_basic ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace vitrel::ui::debug
