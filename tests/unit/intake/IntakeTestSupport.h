#pragma once
// Shared by the intake tests: a registry with a data folder, the preferences store, the secret
// protector, the event bus, the terminal link's state services and the intake; a log capture; a
// recording error reporter; counting EventAppContextChanged; and message bodies as the POS side
// writes them.

#include <QByteArray>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "app/config/Config.h"
#include "app/models/EventAppContextChanged.h"
#include "app/models/backend/RootPayload.h"
#include "app/services/intake/IntakeSetup.h"
#include "app/services/link/ServicePayloads.h"
#include "app/services/link/ServiceTerminals.h"
#include "support/events/ToolsEventBus.h"
#include "support/format/Json.h"
#include "support/logging/LogEvent.h"
#include "support/logging/LogFilterAll.h"
#include "support/logging/LogOutput.h"
#include "support/logging/LogPrinter.h"
#include "support/logging/Logger.h"
#include "support/registry/ServiceRegistry.h"
#include "support/rest/FailureReporter.h"
#include "support/secrets/SecretProtector.h"
#include "support/storage/ToolsStorage.h"

namespace intaketest {

using namespace vitrel;
using support::format::Json;
using support::logging::Level;
using support::registry::ServiceRegistry;

/// The POS terminal the display is paired with in these tests.
inline constexpr const char* kPosTerminal = "pos-terminal-7";

struct RecordingReporter : support::rest::FailureReporter {
    std::vector<support::rest::ErrorReport> errors;
    void reportRequestFailure(const support::rest::RequestFailureReport&) override {}
    void reportError(const support::rest::ErrorReport& report) override { errors.push_back(report); }
};

/// Registers a logger that keeps every event.
class LogCapture {
public:
    struct Printer : support::logging::LogPrinter {
        std::vector<support::logging::LogEvent> events;
        std::vector<std::string> print(const support::logging::LogEvent& event) override {
            events.push_back(event);
            return {event.message};
        }
    };
    struct NullOutput : support::logging::LogOutput {
        void output(const support::logging::OutputEvent&) override {}
    };

    LogCapture() : m_printer(std::make_shared<Printer>()) {
        ServiceRegistry::instance().registerSingleton<support::logging::Logger>(
            std::make_shared<support::logging::Logger>(
                std::make_shared<support::logging::LogFilterAll>(), m_printer,
                std::make_shared<NullOutput>()));
    }

    const std::vector<support::logging::LogEvent>& events() const { return m_printer->events; }
    /// Events whose message contains the text.
    std::vector<support::logging::LogEvent> matching(const std::string& text) const {
        std::vector<support::logging::LogEvent> out;
        for (const auto& e : events())
            if (e.message.find(text) != std::string::npos) out.push_back(e);
        return out;
    }
    std::string all() const {
        std::string out;
        for (const auto& e : events())
            out += e.message + (e.error ? " | " + *e.error : std::string()) + "\n";
        return out;
    }
    void clear() { m_printer->events.clear(); }

private:
    std::shared_ptr<Printer> m_printer;
};

/// Everything the intake reaches through the registry, registered afresh; reset on destruction.
class IntakeEnvironment {
public:
    explicit IntakeEnvironment(app::services::ServiceRabbitTimings timings = {}) {
        auto& r = ServiceRegistry::instance();
        r.reset();
        logs = std::make_unique<LogCapture>();
        auto config = std::make_shared<app::config::Config>();
        config->dataDir = m_dir.path().toStdString();
        config->defaultSettingsPin = "9731";
        r.registerSingleton<app::config::Config>(config);
        storage = std::make_shared<support::storage::ToolsStorage>(m_dir.path().toStdString());
        storage->init();
        r.registerSingleton<support::storage::ToolsStorage>(storage);
        r.registerSingleton<support::secrets::SecretProtector>(
            std::make_shared<support::secrets::SecretProtector>(
                std::filesystem::path(m_dir.path().toStdString())));
        r.registerSingleton<support::events::ToolsEventBus>(bus);
        r.registerSingleton<support::rest::FailureReporter>(reporter);
        r.registerLazySingleton<app::services::ServicePayloads>(
            [] { return std::make_shared<app::services::ServicePayloads>(); });
        r.registerLazySingleton<app::services::ServiceTerminals>(
            [] { return std::make_shared<app::services::ServiceTerminals>(); });
        app::services::registerIntakeServices(r, timings);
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
                 {{"name", "Пекарня"}, {"company_name", "ООО Пример"}, {"address", "ул. 1"}}}}}}}}));
    }

    std::shared_ptr<support::storage::ToolsStorage> storage;
    std::shared_ptr<support::events::ToolsEventBus> bus =
        std::make_shared<support::events::ToolsEventBus>();
    std::shared_ptr<RecordingReporter> reporter = std::make_shared<RecordingReporter>();
    std::unique_ptr<LogCapture> logs;
    int contextEvents = 0;

private:
    QTemporaryDir m_dir;
    std::shared_ptr<support::events::EventBusSubscriber> m_subscription;
};

/// An app context from the paired POS terminal, told apart by its greeting text.
inline Json context(const std::string& greeting, const std::optional<std::string>& posTerminal = kPosTerminal) {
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

inline QByteArray bytes(const Json& json) { return QByteArray::fromStdString(json.dump()); }

/// Runs the task on a local event loop; throws when it does not finish within the limit.
inline void run(QCoro::Task<> task, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    struct State {
        std::exception_ptr error;
        bool done = false;
        QEventLoop loop;
    };
    auto state = std::make_shared<State>();
    auto wrapper = [](QCoro::Task<> inner, std::shared_ptr<State> s) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
        s->loop.quit();
    };
    auto running = wrapper(std::move(task), state);
    if (!state->done) {
        QTimer::singleShot(limit, &state->loop, &QEventLoop::quit);
        state->loop.exec();
    }
    if (!state->done) throw std::runtime_error("task did not finish in time");
    if (state->error) std::rethrow_exception(state->error);
}

/// The text of the exception a task ends with; empty when it succeeded.
inline std::string failureOf(QCoro::Task<> task, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    try {
        run(std::move(task), limit);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

/// Lets queued events and timers run for a while.
inline void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace intaketest
