#pragma once
// Shared by the intake tests: a registry with a data folder, the preferences store, the secret
// protector, the event bus, the terminal link's state services and the intake; counting
// EventAppContextChanged; and message bodies as the POS side writes them. Running tasks, the log
// capture and the recording failure reporter come from the shared test support.

#include <QByteArray>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/config/Config.h"
#include "app/models/EventAppContextChanged.h"
#include "app/models/backend/RootPayload.h"
#include "app/services/intake/IntakeSetup.h"
#include "app/services/intake/ServiceAppContext.h"
#include "app/services/intake/ServiceRabbit.h"
#include "app/services/link/ServicePayloads.h"
#include "app/services/link/ServiceTerminals.h"
#include "platform/PrivateData.h"
#include "support/events/ToolsEventBus.h"
#include "support/format/Json.h"
#include "support/registry/ServiceRegistry.h"
#include "support/rest/FailureReporter.h"
#include "support/secrets/SecretCipher.h"
#include "support/secrets/SecretProtector.h"
#include "support/storage/ToolsStorage.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RecordingFailureReporter.h"
#include "testsupport/RunTask.h"

namespace intaketest {

using namespace vitrel;
using support::format::Json;
using support::logging::Level;
using support::registry::ServiceRegistry;
using testsupport::failureText;
using testsupport::LogCapture;
using testsupport::RecordingFailureReporter;
using testsupport::run;
using testsupport::spin;

/// The POS terminal the display is paired with in these tests.
inline constexpr const char* kPosTerminal = "pos-terminal-7";

/// Everything the intake reaches through the registry, registered afresh; reset on destruction.
/// Without `captureLogs` no logger is registered (`logs` stays null), so logging costs nothing.
class IntakeEnvironment {
public:
    explicit IntakeEnvironment(app::services::ServiceRabbitTimings timings = {},
                               bool captureLogs = true) {
        auto& r = ServiceRegistry::instance();
        r.reset();
        if (captureLogs) logs = std::make_unique<LogCapture>();
        auto config = std::make_shared<app::config::Config>();
        config->dataDir = m_dir.path().toStdString();
        config->defaultSettingsPin = "9731";
        r.registerSingleton<app::config::Config>(config);
        storage = std::make_shared<support::storage::ToolsStorage>(m_dir.path().toStdString());
        storage->init();
        r.registerSingleton<support::storage::ToolsStorage>(storage);
        r.registerSingleton<support::secrets::SecretProtector>(
            std::make_shared<support::secrets::SecretProtector>(vitrel::platform::userSecretCipher(
                std::filesystem::path(m_dir.path().toStdString()))));
        r.registerSingleton<support::events::ToolsEventBus>(bus);
        r.registerSingleton<support::rest::FailureReporter>(reporter);
        r.registerLazySingleton<app::services::ServicePayloads>(
            [this] { return std::make_shared<app::services::ServicePayloads>(storage); });
        // Connect and subscribe are not used here: no device, no REST client.
        r.registerLazySingleton<app::services::ServiceTerminals>([this, config] {
            return std::make_shared<app::services::ServiceTerminals>(
                app::services::ServiceTerminals::Collaborators{
                    .config = config,
                    .storage = storage,
                    .protector =
                        ServiceRegistry::instance().get<support::secrets::SecretProtector>(),
                    .payloads = ServiceRegistry::instance().get<app::services::ServicePayloads>(),
                    .device = nullptr,
                    .client = nullptr,
                    .contextReceiver = nullptr,
                    .queueListener = {}});
        });
        app::services::registerIntakeServices(r, timings);
        // The intake's background subscription is counted, and does what the test says.
        r.registerLazySingleton<app::services::ServiceRabbit>([this, timings] {
            auto& registry = ServiceRegistry::instance();
            return std::make_shared<app::services::ServiceRabbit>(
                app::services::ServiceRabbit::Collaborators{
                    .terminals = registry.get<app::services::ServiceTerminals>(),
                    .payloads = registry.get<app::services::ServicePayloads>(),
                    .context = registry.get<app::services::ServiceAppContext>(),
                    .now = {},
                    .resubscribe =
                        [this] {
                            ++resubscribes;
                            if (onResubscribe) onResubscribe();
                        },
                    .brokerCaFile = {}},
                timings);
        });
        r.get<app::services::ServicePayloads>()->init();
        r.get<app::services::ServiceTerminals>()->init();
        m_subscription = bus->subscribe<app::models::EventAppContextChanged>(
            [this](const app::models::EventAppContextChanged&) { ++contextEvents; });
    }
    ~IntakeEnvironment() { ServiceRegistry::instance().reset(); }

    template <class T>
    std::shared_ptr<T> get() {
        return ServiceRegistry::instance().get<T>();
    }

    std::string terminalId() { return get<app::services::ServiceTerminals>()->terminalId(); }

    /// Stores a pairing with the given POS terminal.
    void pair(const std::string& posTerminal = kPosTerminal) {
        get<app::services::ServicePayloads>()->setData(app::models::RootPayload::fromJson(Json{
            {"seconds_left", 540},
            {"payload",
             {{"connection", {{"terminal_id", posTerminal}, {"component_name", "vitrel-plugin"}}},
              {"terminal_info",
               {{"terminal", {{"id", "t-1"}, {"name", "Касса 1"}}},
                {"terminal_group", {{"id", "g-1"}, {"name", "Зал"}}},
                {"restaurant",
                 {{"name", "Пекарня"},
                  {"company_name", "ООО Пример"},
                  {"address", "ул. 1"}}}}}}}}));
    }

    std::shared_ptr<support::storage::ToolsStorage> storage;
    std::shared_ptr<support::events::ToolsEventBus> bus =
        std::make_shared<support::events::ToolsEventBus>();
    std::shared_ptr<RecordingFailureReporter> reporter =
        std::make_shared<RecordingFailureReporter>();
    std::unique_ptr<LogCapture> logs;
    int contextEvents = 0;
    /// Subscriptions the intake asked for after a set-up that completed no start.
    int resubscribes = 0;
    std::function<void()> onResubscribe;

private:
    QTemporaryDir m_dir;
    std::shared_ptr<support::events::EventBusSubscriber> m_subscription;
};

/// An app context from the paired POS terminal, told apart by its greeting text.
inline Json context(const std::string& greeting,
                    const std::optional<std::string>& posTerminal = kPosTerminal) {
    Json json = Json::object();
    if (posTerminal) json["terminalId"] = *posTerminal;
    json["greetingText"] = greeting;
    json["greetingPromoImages"] = Json::array({"https://img.example/a.jpg"});
    return json;
}

/// A "create_task" message body.
inline Json task(const std::string& terminalId, Json payload,
                 const std::optional<std::string>& createdAt = std::nullopt,
                 const std::string& method = "gs_update_context",
                 const std::string& componentKey = "vitrel-app") {
    Json data = {{"id", "task-1"},
                 {"terminal_id", terminalId},
                 {"component_key", componentKey},
                 {"relative_expiration", 60},
                 {"method", method},
                 {"payload", std::move(payload)}};
    if (createdAt) data["created_at"] = *createdAt;
    return Json{{"method", "create_task"}, {"data", std::move(data)}};
}

/// An "update_config" message body.
inline Json configUpdate(const std::string& terminalId, Json data,
                         const std::string& key = "vitrel-app") {
    return Json{{"method", "update_config"},
                {"data", {{"terminal_id", terminalId}, {"key", key}, {"data", std::move(data)}}}};
}

inline QByteArray bytes(const Json& json) {
    return QByteArray::fromStdString(json.dump());
}

}  // namespace intaketest
