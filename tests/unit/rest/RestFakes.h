#pragma once
// Recording fakes shared by the REST tests: the UI interfaces, the auth session and the failure
// reporter; running a coroutine and the log capture come from the shared test support.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "support/rest/AlertPresenter.h"
#include "support/rest/FailureReporter.h"
#include "support/rest/ProgressHost.h"
#include "support/rest/Toaster.h"
#include "testsupport/LogCapture.h"
#include "testsupport/RunTask.h"

namespace resttest {

using namespace vitrel::support;

/// A request of these tests answers within five seconds.
template <class T>
T run(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    return vitrel::testsupport::run(std::move(task), limit);
}

using vitrel::testsupport::LogCapture;
using vitrel::testsupport::spin;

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

}  // namespace resttest
