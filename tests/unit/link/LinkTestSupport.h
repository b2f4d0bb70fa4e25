/*
 * Builds a complete, isolated setup for link tests on top of the process-wide service registry.
 * Creating a LinkEnvironment empties that registry and fills it again: logger first, then Config,
 * the store and protector, the link services and finally the fakes. A test resolves a service with
 * get(), waits for its coroutines with run(), and reads what the fakes and the log capture
 * recorded. As the registry is a single shared instance, only one environment may be alive at a
 * time: destroying one empties the registry for both.
 */
#pragma once
// Shared by the terminal-link tests: a data folder with the preferences store, the secret
// protector and Config registered; recording fakes of the UI interfaces and the error reporter;
// a log capture; and running a coroutine on the event loop with a time limit.

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "app/config/Config.h"
#include "app/services/link/LinkSetup.h"
#include "support/logging/LogEvent.h"
#include "support/logging/LogFilterAll.h"
#include "support/logging/LogOutput.h"
#include "support/logging/LogPrinter.h"
#include "support/logging/Logger.h"
#include "support/registry/ServiceRegistry.h"
#include "support/rest/AlertPresenter.h"
#include "support/rest/FailureReporter.h"
#include "support/rest/ProgressHost.h"
#include "support/rest/Toaster.h"
#include "support/secrets/SecretProtector.h"
#include "support/storage/ToolsStorage.h"

namespace linktest {

using namespace vitrel;
using support::registry::ServiceRegistry;

/// Runs the task on a local event loop; throws when it does not finish within the limit.
template <class T>
T run(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    // Held through a shared_ptr by both this call and the wrapper coroutine. After a timeout run()
    // throws while the wrapper may still be suspended, and a late finish must not write into a
    // dead stack frame.
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        QEventLoop loop;
    };
    auto state = std::make_shared<State>();
    // The lambda captures nothing on purpose: parameters are moved into the coroutine frame, while
    // captures would stay in the lambda object and could die before the coroutine resumes.
    auto wrapper = [](QCoro::Task<T> inner, std::shared_ptr<State> s) -> QCoro::Task<> {
        try {
            s->value.emplace(co_await std::move(inner));
        } catch (...) {
            // Nobody awaits the wrapper, so the exception is carried over by hand and thrown again
            // to the caller of run().
            s->error = std::current_exception();
        }
        s->done = true;
        s->loop.quit();
    };
    auto running = wrapper(std::move(task), state);
    // QCoro tasks start at once, so a task that never suspends is already done here. Its quit()
    // came before exec() and would not stop a loop started later, hence the loop is skipped.
    if (!state->done) {
        // The loop is the timer's context object, so a timer still pending when the state is freed
        // calls nothing.
        QTimer::singleShot(limit, &state->loop, &QEventLoop::quit);
        state->loop.exec();
    }
    // Both the finished task and the timer end the loop with quit(); the flag tells the two apart.
    if (!state->done) throw std::runtime_error("task did not finish in time");
    if (state->error) std::rethrow_exception(state->error);
    // Done without an error means that emplace() ran, so the optional holds a value here.
    return std::move(*state->value);
}

/// Runs a task without result.
inline void runVoid(QCoro::Task<> task, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    // run() keeps its result in a std::optional, which cannot hold void, so the task is wrapped
    // into one that returns a dummy 0. Its exceptions pass through the co_await unchanged.
    auto wrap = [](QCoro::Task<> inner) -> QCoro::Task<int> {
        co_await std::move(inner);
        co_return 0;
    };
    run(wrap(std::move(task)), limit);
}

/// Lets queued events and timers run for a while.
inline void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

/// The exception a task ends with, as text; empty when it succeeded.
template <class T>
std::string failureOf(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    // A timeout is reported as text too, so a hanging task is not taken for a success. Something
    // thrown that is not a std::exception passes through to the test.
    try {
        run(std::move(task), limit);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Hiding an overlay does not remove it from `shown`; a test compares the keys in both lists to see
// which overlays were closed.
struct RecordingProgressHost : support::rest::ProgressHost {
    struct Shown {
        support::rest::ProgressKey key;
        bool isCancelable;
        std::function<void()> onCancel;
    };
    std::vector<Shown> shown;
    std::vector<support::rest::ProgressKey> hidden;
    // Keys count up from 1 and are not reused: the first show() records and returns 1 and leaves 2
    // for the next.
    support::rest::ProgressKey next = 1;

    support::rest::ProgressKey show(bool isCancelable, std::function<void()> onCancel) override {
        shown.push_back({next, isCancelable, std::move(onCancel)});
        return next++;
    }
    void hide(support::rest::ProgressKey key) override { hidden.push_back(key); }
    /// The user's cancel of the newest overlay.
    void userCancels() {
        if (!shown.empty() && shown.back().onCancel) shown.back().onCancel();
    }
};

// One object plays both interfaces, so alerts and error toasts of a test are found in one place.
struct RecordingAlerts : support::rest::AlertPresenter, support::rest::Toaster {
    std::vector<std::string> alertTitles;
    std::vector<std::string> toastErrors;
    bool hasContext() const override { return true; }
    void showAlert(const support::rest::AlertRequest& alert) override {
        alertTitles.push_back(alert.title);
    }
    void showMessage(const std::string&) override {}
    void showError(const std::string& text) override { toastErrors.push_back(text); }
};

struct RecordingReporter : support::rest::FailureReporter {
    // Everything reported is joined into one text, so a single search shows whether a secret
    // reached a report.
    std::string all;
    void reportRequestFailure(const support::rest::RequestFailureReport& r) override {
        // An absent body leaves its field empty: a message "m" with no bodies and one header "A:
        // b" becomes "m|||A:b".
        all += r.message + "|" + r.requestBody.value_or("") + "|" + r.responseBody.value_or("");
        for (const auto& [k, v] : r.headers) all += "|" + k + ":" + v;
        all += "\n";
    }
    void reportError(const support::rest::ErrorReport& r) override {
        all += r.type + "|" + r.message + "\n";
    }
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

    // The printer is shared with the logger, so the captured events stay readable even after the
    // registry has let the logger go.
    LogCapture() : m_printer(std::make_shared<Printer>()) {
        ServiceRegistry::instance().registerSingleton<support::logging::Logger>(
            std::make_shared<support::logging::Logger>(
                std::make_shared<support::logging::LogFilterAll>(), m_printer,
                std::make_shared<NullOutput>()));
    }

    /// Messages (with the attached error) that contain the text.
    std::vector<std::string> matching(const std::string& text) const {
        std::vector<std::string> out;
        for (const auto& line : lines())
            if (line.find(text) != std::string::npos) out.push_back(line);
        return out;
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        // The error text follows the message after a space, so matching() finds a text in either
        // of them.
        for (const auto& e : m_printer->events)
            out.push_back(e.message + (e.error ? " " + *e.error : std::string()));
        return out;
    }
    std::string all() const {
        std::string out;
        for (const auto& line : lines()) out += line + "\n";
        return out;
    }

private:
    std::shared_ptr<Printer> m_printer;
};

/// A data folder, the store, the protector, Config and the link services, registered afresh.
/// Every base URL is `baseUrl`.
class LinkEnvironment {
public:
    static constexpr const char* kPassword = "svc-Passw0rd-18chr";
    static constexpr const char* kDefaultPin = "9731";

    explicit LinkEnvironment(std::string baseUrl = "http://127.0.0.1:9",
                             std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        auto& r = ServiceRegistry::instance();
        r.reset();
        // Comes right after the reset so that events logged while the rest is being set up are
        // captured too.
        logs = std::make_unique<LogCapture>();
        auto config = std::make_shared<app::config::Config>();
        config->authBaseUrl = config->payloadsBaseUrl = config->terminalsBaseUrl = baseUrl;
        config->serviceAccountUsername = "vitrel-app";
        config->serviceAccountPassword = kPassword;
        config->defaultSettingsPin = kDefaultPin;
        // The folder already exists here, because members are built before the constructor body
        // runs.
        config->dataDir = folder();
        r.registerSingleton<app::config::Config>(config);
        openStore();
        support::rest::HttpClientOptions limits;
        limits.connectTimeout = limits.sendTimeout = limits.receiveTimeout = timeout;
        app::services::registerLinkServices(r, limits);
        r.registerSingleton<support::rest::ProgressHost>(progress);
        // The same object goes in under both interfaces; two objects would split the recordings.
        r.registerSingleton<support::rest::AlertPresenter>(alerts);
        r.registerSingleton<support::rest::Toaster>(alerts);
        r.registerSingleton<support::rest::FailureReporter>(reporter);
    }
    ~LinkEnvironment() { ServiceRegistry::instance().reset(); }

    std::string folder() const { return m_dir.path().toStdString(); }

    /// A fresh store and protector over the same folder, as after a restart.
    void openStore() {
        auto& r = ServiceRegistry::instance();
        storage = std::make_shared<support::storage::ToolsStorage>(folder());
        // The store is initialised before it is registered, so nobody can resolve one that is not
        // ready.
        storage->init();
        r.registerSingleton<support::storage::ToolsStorage>(storage);
        r.registerSingleton<support::secrets::SecretProtector>(
            std::make_shared<support::secrets::SecretProtector>(std::filesystem::path(folder())));
    }

    template <class T>
    std::shared_ptr<T> get() {
        return ServiceRegistry::instance().get<T>();
    }

    std::shared_ptr<support::storage::ToolsStorage> storage;
    std::shared_ptr<RecordingProgressHost> progress = std::make_shared<RecordingProgressHost>();
    std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
    std::shared_ptr<RecordingReporter> reporter = std::make_shared<RecordingReporter>();
    std::unique_ptr<LogCapture> logs;

private:
    // Each environment gets its own empty folder, which is deleted together with it.
    QTemporaryDir m_dir;
};

}  // namespace linktest
