/*
 * Builds the link services on the process-wide ServiceRegistry and hands the test the same fakes
 * that it registers there. The constructor empties the registry first, then adds log capture,
 * Config, store, link services and UI fakes in that order; the destructor empties it again. As
 * there is one registry per process, a second environment alive at the same time would wipe the
 * first one's registrations. openStore(), newAuth() and terminalsCollaborators() let a test play a
 * restart over the folder that the first services used.
 */
#pragma once
// Shared by the terminal-link tests: a data folder with the preferences store, the secret
// protector, Config and the link services registered, with the shared test support's log capture
// and recording fakes of the failure reporter and of the pipeline's UI interfaces.

#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/api/clients/AuthRestClient.h"
#include "app/api/clients/TerminalsRestClient.h"
#include "app/config/Config.h"
#include "app/services/intake/QueueListener.h"
#include "app/services/link/AppContextReceiver.h"
#include "app/services/link/LinkSetup.h"
#include "app/services/link/ServiceAuth.h"
#include "app/services/link/ServiceDevice.h"
#include "app/services/link/ServicePayloads.h"
#include "app/services/link/ServiceTerminals.h"
#include "platform/PrivateData.h"
#include "support/registry/ServiceRegistry.h"
#include "support/rest/AlertPresenter.h"
#include "support/rest/FailureReporter.h"
#include "support/rest/ProgressHost.h"
#include "support/rest/Toaster.h"
#include "support/secrets/SecretCipher.h"
#include "support/secrets/SecretProtector.h"
#include "support/storage/ToolsStorage.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RecordingFailureReporter.h"
#include "testsupport/RecordingRestUi.h"

namespace linktest {

using namespace vitrel;
using support::registry::ServiceRegistry;
using testsupport::LogCapture;
using testsupport::RecordingAlertPresenter;
using testsupport::RecordingFailureReporter;
using testsupport::RecordingProgressHost;
using testsupport::RecordingToaster;

/// A data folder, the store, the protector, Config and the link services, registered afresh.
/// Every base URL is `baseUrl`.
class LinkEnvironment {
public:
    // Both constants go into the Config that the constructor registers, so a test can expect them
    // without repeating the text.
    static constexpr const char* kPassword = "svc-Passw0rd-18chr";
    static constexpr const char* kDefaultPin = "9731";

    explicit LinkEnvironment(std::string baseUrl = "http://127.0.0.1:9",
                             std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        auto& r = ServiceRegistry::instance();
        r.reset();
        // After the reset, which would drop the capturing logger, and before the other
        // registrations, so that what they log can be captured.
        logs = std::make_unique<LogCapture>();
        auto config = std::make_shared<app::config::Config>();
        // The chain assigns from right to left: terminalsBaseUrl takes the moved string and the
        // other two copy it from there, so one server can play all three services.
        config->authBaseUrl = config->payloadsBaseUrl = config->terminalsBaseUrl =
            std::move(baseUrl);
        config->serviceAccountUsername = "vitrel-app";
        config->serviceAccountPassword = kPassword;
        config->defaultSettingsPin = kDefaultPin;
        // Usable here although m_dir is declared last: all members are constructed before the
        // constructor's body runs.
        config->dataDir = folder();
        r.registerSingleton<app::config::Config>(config);
        openStore();
        support::rest::HttpClientOptions limits;
        // One value fills three separate limits; the default gives 5 s to connect, 5 s to send and
        // 5 s to receive.
        limits.connectTimeout = limits.sendTimeout = limits.receiveTimeout = timeout;
        app::services::registerLinkServices(r, limits);
        // Registered under the interface types, while the members keep the same objects; what a
        // service shows or reports through the registry can be read from the members.
        r.registerSingleton<support::rest::ProgressHost>(progress);
        r.registerSingleton<support::rest::AlertPresenter>(alerts);
        r.registerSingleton<support::rest::Toaster>(toaster);
        r.registerSingleton<support::rest::FailureReporter>(reporter);
    }
    // The body runs before the members are destroyed, so the registry lets go of its services
    // while the folder and the fakes still exist.
    ~LinkEnvironment() { ServiceRegistry::instance().reset(); }

    // The folder is deleted with the environment, so a path kept beyond that points to nothing.
    std::string folder() const { return m_dir.path().toStdString(); }

    /// A fresh store and protector over the same folder, as after a restart.
    void openStore() {
        auto& r = ServiceRegistry::instance();
        // Replaces only the member and, below, the registration. Anything that already holds the
        // old shared pointer goes on with the old store; newAuth() and terminalsCollaborators()
        // hand out the new one.
        storage = std::make_shared<support::storage::ToolsStorage>(folder());
        // Before the registration, so that the registry does not give out a store that has yet to
        // be initialised.
        storage->init();
        r.registerSingleton<support::storage::ToolsStorage>(storage);
        r.registerSingleton<support::secrets::SecretProtector>(
            std::make_shared<support::secrets::SecretProtector>(
                vitrel::platform::userSecretCipher(std::filesystem::path(folder()))));
    }

    // T must be the type used for the registration: get<support::rest::Toaster>() finds the fake,
    // while RecordingToaster is not a type registered here.
    template <class T>
    std::shared_ptr<T> get() {
        return ServiceRegistry::instance().get<T>();
    }

    /// What the registration hands a new ServiceTerminals (a second instance, as after a
    /// restart).
    app::services::ServiceTerminals::Collaborators terminalsCollaborators() {
        auto& registry = ServiceRegistry::instance();
        // The context receiver may be absent and is then null; it is looked up once, now, so one
        // registered later is not seen in this result.
        return {.config = get<app::config::Config>(),
                .storage = storage,
                .protector = get<support::secrets::SecretProtector>(),
                .payloads = get<app::services::ServicePayloads>(),
                .device = get<app::services::ServiceDevice>(),
                .client = get<app::api::TerminalsRestClient>(),
                .contextReceiver = registry.isRegistered<app::services::AppContextReceiver>()
                                       ? get<app::services::AppContextReceiver>()
                                       : nullptr,
                .queueListener = [&registry]() -> std::shared_ptr<app::services::QueueListener> {
                    // Looked up at each call, unlike the context receiver, so a listener
                    // registered after this function returns is still found. Null until then.
                    return registry.isRegistered<app::services::QueueListener>()
                               ? registry.get<app::services::QueueListener>()
                               : nullptr;
                }};
    }
    /// A new ServiceAuth with the registered collaborators.
    std::shared_ptr<app::services::ServiceAuth> newAuth() {
        // The new instance is not registered: the caller owns it, and services that ask the
        // registry do not get it.
        return std::make_shared<app::services::ServiceAuth>(
            app::services::ServiceAuth::Collaborators{
                .config = get<app::config::Config>(),
                .client = get<app::api::AuthRestClient>(),
                .payloads = get<app::services::ServicePayloads>(),
                .storage = storage,
                .protector = get<support::secrets::SecretProtector>()});
    }

    std::shared_ptr<support::storage::ToolsStorage> storage;
    std::shared_ptr<RecordingProgressHost> progress = std::make_shared<RecordingProgressHost>();
    std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
    std::shared_ptr<RecordingToaster> toaster = std::make_shared<RecordingToaster>();
    std::shared_ptr<RecordingFailureReporter> reporter =
        std::make_shared<RecordingFailureReporter>();
    // A pointer, so that the capture can be created in the constructor's body once the registry
    // has been reset.
    std::unique_ptr<LogCapture> logs;

private:
    QTemporaryDir m_dir;
};

}  // namespace linktest
