/*
 * Backs the hidden debug screen, where staff change the design preset and theme, the configuration
 * source, slow requests, log output and the Figma link. The switches and choices live in the
 * registered services and are read anew on each call, while the text fields, the busy flag and the
 * asset check are kept here. Changes go to the service and then emit stateChanged, which bus
 * events about the design and Figma emit as well, so the screen re-reads its state. Loading a
 * configuration is the long path: fetch, store the source, apply, announce.
 */
#include "ui/debug/ScreenDebugModel.h"

#include <QFileInfo>
#include <QPointer>
#include <utility>

#include "app/branding/design/EventDesignUpdate.h"
#include "app/branding/design/ServiceMirvelBuildConfig.h"
#include "app/branding/design/ServiceMirvelDesign.h"
#include "app/services/link/SecretPreferences.h"
#include "app/services/link/ServiceAuth.h"
#include "support/debug/ServiceMirvelDebug.h"
#include "support/figma/EventFigmaUpdate.h"
#include "support/figma/ToolsFigma.h"
#include "support/format/PathText.h"
#include "support/logging/ExceptionText.h"
#include "support/logging/Log.h"
#include "support/registry/ServiceRegistry.h"
#include "support/rest/ProgressHost.h"
#include "support/rest/Toaster.h"
#include "support/storage/ToolsStorage.h"
#include "ui/shell/DetachedTask.h"
#include "ui/shell/ToolsNavigator.h"
#include "ui/shell/UiPaths.h"

namespace vitrel::ui::debug {

using app::branding::ServiceMirvelBuildConfig;
using app::branding::ServiceMirvelDesign;
using support::registry::ServiceRegistry;

namespace {

// Gives null for a type that is not registered, so callers can skip the action or fall back to a
// default.
template <class T>
std::shared_ptr<T> service() {
    auto& registry = ServiceRegistry::instance();
    return registry.isRegistered<T>() ? registry.get<T>() : nullptr;
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

void postDesignUpdate() {
    if (auto bus = service<support::events::ToolsEventBus>())
        bus->post(app::branding::EventDesignUpdate());
}

void toast(const std::string& text, bool error) {
    if (auto toaster = service<support::rest::Toaster>()) {
        if (error)
            toaster->showError(text);
        else
            toaster->showMessage(text);
    }
}

// Turns a chip into a stored override: the default chip or an empty text means no override.
// presetChoice and themeChoice map the missing value back to the default chip.
std::optional<std::string> choice(const QString& chip) {
    if (chip.isEmpty() || chip == QLatin1String(ScreenDebugModel::kDefaultChoice))
        return std::nullopt;
    return chip.toStdString();
}

}  // namespace

ScreenDebugModel::ScreenDebugModel(QObject* parent) : QObject(parent) {
    if (auto storage = service<support::storage::ToolsStorage>())
        m_url = qs(storage->getStringNullable(ServiceMirvelBuildConfig::keyDebugUrl).value_or(""));
    auto storage = service<support::storage::ToolsStorage>();
    // Reading the secret takes both the storage and the protector; if either is missing, the field
    // stays empty.
    if (auto protector = service<support::secrets::SecretProtector>(); protector && storage) {
        const app::services::SecretPreferences secrets(storage, protector);
        m_secret =
            qs(secrets->getStringNullable(ServiceMirvelBuildConfig::keyDebugSecret).value_or(""));
    }
    if (auto debug = service<support::debug::ServiceMirvelDebug>()) {
        m_slowUrl = qs(debug->getSlowRequestsUrl());
        m_slowMs = qs(debug->getSlowRequestsMs());
    }
    if (auto figma = service<support::figma::ToolsFigma>()) m_figmaUrl = qs(figma->getFigmaUrl());
    if (auto build = service<ServiceMirvelBuildConfig>())
        m_assetRead =
            QFileInfo(support::format::pathToQString(build->assetsFolder() /
                                                     ServiceMirvelBuildConfig::assetFileName))
                .isReadable();
    if (auto bus = service<support::events::ToolsEventBus>()) {
        // Both handlers capture this, so neither subscription may outlive the model; they are kept
        // as members.
        m_designSubscription = bus->listen<app::branding::EventDesignUpdate>(
            [this](const app::branding::EventDesignUpdate&) { Q_EMIT stateChanged(); });
        m_figmaSubscription = bus->listen<support::figma::EventFigmaUpdate>(
            [this](const support::figma::EventFigmaUpdate&) { Q_EMIT stateChanged(); });
    }
}

ScreenDebugModel::~ScreenDebugModel() = default;

QStringList ScreenDebugModel::presetChips() {
    return {kDefaultChoice, QStringLiteral("basic"), QStringLiteral("classic"),
            QStringLiteral("modern")};
}

QStringList ScreenDebugModel::themeChips() {
    return {kDefaultChoice, QStringLiteral("light"), QStringLiteral("dark")};
}

QString ScreenDebugModel::currentPresetText() const {
    // Stays empty without a design service, whereas a service without a preset gives "null".
    QString preset;
    if (auto design = service<ServiceMirvelDesign>())
        preset = qs(design->designConfig().preset().value_or("null"));
    return QStringLiteral("Current preset: ") + preset;
}

QString ScreenDebugModel::currentThemeText() const {
    // Here "null" stands both for a missing service and for a configuration without a theme of its
    // own.
    QString theme = QStringLiteral("null");
    if (auto design = service<ServiceMirvelDesign>()) {
        if (const auto& own = design->designConfig().colorTheme())
            theme = qs(app::branding::colorThemeText(*own));
    }
    return QStringLiteral("Current theme: ") + theme;
}

// Gives the override picked with the chips, while currentPresetText reads the design's
// configuration, so the two can differ.
QString ScreenDebugModel::presetChoice() const {
    auto design = service<ServiceMirvelDesign>();
    return design && design->designConfigType() ? qs(*design->designConfigType())
                                                : QString(kDefaultChoice);
}

QString ScreenDebugModel::themeChoice() const {
    auto design = service<ServiceMirvelDesign>();
    return design && design->designConfigColor() ? qs(*design->designConfigColor())
                                                 : QString(kDefaultChoice);
}

// A missing debug service reads as off, here and in the other switches below.
bool ScreenDebugModel::useDefaultConfig() const {
    auto debug = service<support::debug::ServiceMirvelDebug>();
    return debug && debug->isUseDefaultConfig();
}

bool ScreenDebugModel::builtInConfigVisible() const {
    // The way back makes sense only while the debug address is in use and there is a readable
    // asset to return to.
    return ServiceMirvelBuildConfig::useDebugUrl() && m_assetRead;
}

bool ScreenDebugModel::slowRequests() const {
    auto debug = service<support::debug::ServiceMirvelDebug>();
    return debug && debug->isSlowRequests();
}

bool ScreenDebugModel::savedLogsInFile() const {
    auto debug = service<support::debug::ServiceMirvelDebug>();
    return debug && debug->isSavedLogsInFile();
}

bool ScreenDebugModel::figmaEnabled() const {
    auto figma = service<support::figma::ToolsFigma>();
    return figma && figma->isFigmaEnabled();
}

void ScreenDebugModel::choosePreset(const QString& preset) {
    if (auto design = service<ServiceMirvelDesign>()) design->setDesignConfigType(choice(preset));
    // Emitted even when no service took the choice, so the chips show what is really stored.
    Q_EMIT stateChanged();
}

void ScreenDebugModel::chooseTheme(const QString& theme) {
    if (auto design = service<ServiceMirvelDesign>()) design->setDesignConfigColor(choice(theme));
    Q_EMIT stateChanged();
}

void ScreenDebugModel::redesign() {
    try {
        if (auto design = service<ServiceMirvelDesign>()) design->onBuildConfigUpdate();
    } catch (const std::exception& e) {
        support::logging::logE("Failed to rebuild the design", std::string(e.what()));
    }
    // Posted after a failed rebuild too, so the screens redraw from whatever the design holds
    // then.
    postDesignUpdate();
}

void ScreenDebugModel::setUseDefaultConfig(bool on) {
    // The switch is set before the rebuild, which would otherwise run while the old value still
    // stood.
    if (auto debug = service<support::debug::ServiceMirvelDebug>()) debug->setUseDefaultConfig(on);
    redesign();
    Q_EMIT stateChanged();
}

void ScreenDebugModel::loadConfig(const QString& url, const QString& secret) {
    // One load at a time. The coroutine runs at once up to its first suspension, so m_busy is
    // already set when this method returns.
    if (m_busy) return;
    shell::startDetached(load(url, secret), "ScreenDebug.loadConfig");
}

// The texts are taken by value because the coroutine goes on after the caller's references have
// ended.
QCoro::Task<> ScreenDebugModel::load(QString url, QString secret) {
    // The screen may be closed while the request runs. Between the first signal and the check of
    // self below, the code uses only locals and services, no members.
    QPointer<ScreenDebugModel> self(this);
    m_busy = true;
    Q_EMIT stateChanged();
    const std::string urlText = url.toStdString();
    const std::string secretText = secret.toStdString();
    auto progress = service<support::rest::ProgressHost>();
    // Holds a value as long as the progress display still has to be hidden.
    std::optional<support::rest::ProgressKey> key;
    std::string failure;
    try {
        if (progress) key = progress->show(false, {});
        auto build = support::registry::locate<ServiceMirvelBuildConfig>();
        app::branding::BuildConfig config = co_await build->fetchFromBackEnd(secretText, urlText);
        // The key is emptied as it is used, so an exception in a later step does not make the
        // failure branch hide the progress twice.
        if (progress && key) progress->hide(*std::exchange(key, std::nullopt));
        // Nothing is stored before the fetch has succeeded, so a failed request leaves the
        // previous source and configuration in place.
        ServiceMirvelBuildConfig::setDebugUrl(urlText);
        ServiceMirvelBuildConfig::setDebugSecret(secretText);
        ServiceMirvelBuildConfig::setUseDebugUrl(true);
        auto storage = support::registry::locate<support::storage::ToolsStorage>();
        storage->putString(ServiceMirvelBuildConfig::keyDebugUrl, urlText);
        const app::services::SecretPreferences secrets(
            storage, support::registry::locate<support::secrets::SecretProtector>());
        secrets->putString(ServiceMirvelBuildConfig::keyDebugSecret, secretText);
        build->setBuildConfig(std::move(config));
        // Posted after setBuildConfig, so that listeners find the new configuration when they
        // redraw.
        postDesignUpdate();
        toast("Конфиг обновлен", false);
    } catch (...) {
        // Only the text is kept here; the clean-up, the log entry and the toast follow below, also
        // when the model is already gone.
        failure = support::logging::describeException(std::current_exception());
    }
    if (!failure.empty()) {
        if (progress && key) progress->hide(*key);
        support::logging::logE("Failed update build config", failure);
        toast("Не удалось обновить build config. Ошибка в логах", true);
    }
    if (!self) co_return;
    m_busy = false;
    // The fields take over the address and secret only once they have worked; after a failure the
    // model keeps the earlier ones.
    if (failure.empty()) {
        m_url = url;
        m_secret = secret;
        Q_EMIT fieldsChanged();
    }
    Q_EMIT stateChanged();
}

void ScreenDebugModel::useBuiltInConfig() {
    // The source is switched back before init runs below, so that the reload does not start from
    // the debug address.
    ServiceMirvelBuildConfig::restoreBuiltInDebugSource();
    if (auto storage = service<support::storage::ToolsStorage>()) {
        storage->remove(ServiceMirvelBuildConfig::keyDebugUrl);
        storage->remove(ServiceMirvelBuildConfig::keyDebugSecret);
    }
    m_url.clear();
    m_secret.clear();
    Q_EMIT fieldsChanged();
    if (auto build = service<ServiceMirvelBuildConfig>()) {
        // The service comes in as a parameter and not as a capture: parameters are copied into the
        // coroutine's frame, while captures would die with the lambda when this method returns.
        auto reload = [](std::shared_ptr<ServiceMirvelBuildConfig> owner) -> QCoro::Task<> {
            co_await owner->init();
            // The asset's configuration is current now: the screens redraw from it.
            postDesignUpdate();
        };
        shell::startDetached(reload(build), "ScreenDebug.useBuiltInConfig");
    }
    // The reload may still be running here; if the model still exists when it ends, the design
    // event emits stateChanged again.
    Q_EMIT stateChanged();
    // Closing the debug screen, not the display: the system's back action would end the kiosk.
    Q_EMIT closeRequested();
}

void ScreenDebugModel::setSlowRequests(bool on) {
    if (auto debug = service<support::debug::ServiceMirvelDebug>()) debug->setSlowRequests(on);
    Q_EMIT stateChanged();
}

// Unlike the switches this emits no signal. The text is kept in the model even when there is no
// service to take it.
void ScreenDebugModel::setSlowRequestsUrl(const QString& text) {
    m_slowUrl = text;
    if (auto debug = service<support::debug::ServiceMirvelDebug>())
        debug->setSlowRequestsUrl(text.toStdString());
}

// The text is passed on as typed; no number is parsed here.
void ScreenDebugModel::setSlowRequestsMs(const QString& text) {
    m_slowMs = text;
    if (auto debug = service<support::debug::ServiceMirvelDebug>())
        debug->setSlowRequestsMs(text.toStdString());
}

void ScreenDebugModel::switchSavedLogsInFile() {
    if (auto debug = service<support::debug::ServiceMirvelDebug>()) debug->switchSavedLogsInFile();
    Q_EMIT stateChanged();
}

void ScreenDebugModel::resetApp() {
    if (auto auth = service<app::services::ServiceAuth>()) auth->clearApp();
    Q_EMIT stateChanged();
}

void ScreenDebugModel::openLogs() {
    // The chips reach the page as a property. "Request" is also how the lines begin that LogEntry
    // takes apart.
    support::registry::locate<shell::ToolsNavigator>()->pushPage(
        shell::uiUrl(QStringLiteral("debug/ScreenLogs.qml")),
        {{QStringLiteral("chips"),
          QStringList{QStringLiteral("Request"), QStringLiteral("ToolsStorage"), QString()}}});
}

void ScreenDebugModel::setFigmaUrl(const QString& link) {
    m_figmaUrl = link;
    auto figma = service<support::figma::ToolsFigma>();
    if (!figma) return;
    // Captures nothing, for the same reason as the reload in useBuiltInConfig: service and text
    // must live in the coroutine's frame.
    auto run = [](std::shared_ptr<support::figma::ToolsFigma> tools,
                  std::string text) -> QCoro::Task<> {
        co_await tools->setFigmaUrl(std::move(text));
    };
    // Nothing waits for the task here; the screen refreshes when an EventFigmaUpdate arrives on
    // the bus.
    shell::startDetached(run(figma, link.toStdString()), "WidgetDebugFigma.setFigmaUrl");
}

void ScreenDebugModel::setFigmaEnabled(bool on) {
    if (auto figma = service<support::figma::ToolsFigma>()) figma->setFigmaEnabled(on);
    Q_EMIT stateChanged();
}

}  // namespace vitrel::ui::debug
