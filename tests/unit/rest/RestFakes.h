#pragma once
// Recording fakes and helpers shared by the REST tests: the UI interfaces, the auth session, the
// failure reporter, a log capture, and running a coroutine on the event loop with a time limit.

#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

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

namespace resttest {

using namespace vitrel::support;

/// Runs the task on a local event loop; fails (throws) when it takes longer than the limit.
template <class T>
T run(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto wrapper = [](QCoro::Task<T> inner, std::optional<T>& out, std::exception_ptr& err,
                      bool& finished, QEventLoop& l) -> QCoro::Task<> {
        try {
            out.emplace(co_await std::move(inner));
        } catch (...) {
            err = std::current_exception();
        }
        finished = true;
        l.quit();
    };
    auto running = wrapper(std::move(task), result, error, done, loop);
    if (!done) {
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!done) throw std::runtime_error("task did not finish in time");
    if (error) std::rethrow_exception(error);
    return std::move(*result);
}

/// Lets queued events run for a while.
inline void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct RecordingProgressHost : rest::ProgressHost {
    struct Shown {
        rest::ProgressKey key;
        bool isCancelable;
        std::function<void()> onCancel;
    };
    std::vector<Shown> shown;
    std::vector<rest::ProgressKey> hidden;
    rest::ProgressKey next = 1;

    rest::ProgressKey show(bool isCancelable, std::function<void()> onCancel) override {
        shown.push_back({next, isCancelable, std::move(onCancel)});
        return next++;
    }
    void hide(rest::ProgressKey key) override { hidden.push_back(key); }
    /// What the overlay does on a back press: cancel the oldest cancelable request.
    void userCancels() {
        auto onCancel = shown.back().onCancel;
        if (onCancel) onCancel();
    }
};

struct RecordingToaster : rest::Toaster {
    std::vector<std::string> messages;
    std::vector<std::string> errors;
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void showError(const std::string& text) override { errors.push_back(text); }
};

struct RecordingAlertPresenter : rest::AlertPresenter {
    bool context = true;
    bool failing = false;
    std::vector<rest::AlertRequest> alerts;
    bool hasContext() const override { return context; }
    void showAlert(const rest::AlertRequest& alert) override {
        if (failing) throw std::runtime_error("navigator is gone");
        alerts.push_back(alert);
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const auto& a : alerts) out.push_back(a.title);
        return out;
    }
};

struct RecordingFailureReporter : rest::FailureReporter {
    std::vector<rest::RequestFailureReport> failures;
    std::vector<rest::ErrorReport> errors;
    void reportRequestFailure(const rest::RequestFailureReport& report) override {
        failures.push_back(report);
    }
    void reportError(const rest::ErrorReport& report) override { errors.push_back(report); }
    std::vector<rest::HttpBreadcrumb> breadcrumbs;
    void addHttpBreadcrumb(const rest::HttpBreadcrumb& crumb) override { breadcrumbs.push_back(crumb); }
};

/// Registers a logger whose printer records every event.
class LogCapture {
public:
    struct Printer : logging::LogPrinter {
        std::vector<logging::LogEvent> events;
        std::vector<std::string> print(const logging::LogEvent& event) override {
            events.push_back(event);
            return {event.message};
        }
    };
    struct NullOutput : logging::LogOutput {
        void output(const logging::OutputEvent&) override {}
    };

    LogCapture() : m_printer(std::make_shared<Printer>()) {
        registry::ServiceRegistry::instance().registerSingleton<logging::Logger>(
            std::make_shared<logging::Logger>(std::make_shared<logging::LogFilterAll>(), m_printer,
                                              std::make_shared<NullOutput>()));
    }

    const std::vector<logging::LogEvent>& events() const { return m_printer->events; }
    void clear() { m_printer->events.clear(); }

    /// Messages at the level that contain the text.
    std::vector<std::string> matching(const std::string& text,
                                      std::optional<logging::Level> level = std::nullopt) const {
        std::vector<std::string> out;
        for (const auto& e : m_printer->events)
            if ((!level || e.level == *level) && e.message.find(text) != std::string::npos)
                out.push_back(e.message);
        return out;
    }
    /// Everything logged, for a search for leaked secrets.
    std::string all() const {
        std::string out;
        for (const auto& e : m_printer->events) {
            out += e.message;
            if (e.error) out += " " + *e.error;
            out += '\n';
        }
        return out;
    }

private:
    std::shared_ptr<Printer> m_printer;
};

}  // namespace resttest
