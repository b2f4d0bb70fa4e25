#pragma once
// Fakes of the UI interfaces the request pipeline reaches through the service registry (the
// progress overlay, the alert, the toasts) that keep what they are asked to show.

#include <functional>
#include <string>
#include <vector>

#include "support/rest/AlertPresenter.h"
#include "support/rest/ProgressHost.h"
#include "support/rest/Toaster.h"

namespace vitrel::testsupport {

struct RecordingProgressHost : support::rest::ProgressHost {
    struct Shown {
        support::rest::ProgressKey key;
        bool isCancelable;
        std::function<void()> onCancel;
    };
    std::vector<Shown> shown;
    std::vector<support::rest::ProgressKey> hidden;
    support::rest::ProgressKey next = 1;
    /// Called after each hide, with the hidden key (an overlay still fading out).
    std::function<void(support::rest::ProgressKey)> onHide;

    support::rest::ProgressKey show(bool isCancelable, std::function<void()> onCancel) override;
    void hide(support::rest::ProgressKey key) override;
    /// The user's cancel of the newest overlay request; nothing when there is none.
    void userCancels();
};

struct RecordingAlertPresenter : support::rest::AlertPresenter {
    /// What hasContext() answers.
    bool context = true;
    /// showAlert throws, as when the navigator is gone.
    bool failing = false;
    std::vector<support::rest::AlertRequest> alerts;

    bool hasContext() const override { return context; }
    void showAlert(const support::rest::AlertRequest& alert) override;
    std::vector<std::string> titles() const;
};

struct RecordingToaster : support::rest::Toaster {
    std::vector<std::string> messages;
    std::vector<std::string> errors;
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void showError(const std::string& text) override { errors.push_back(text); }
};

}  // namespace vitrel::testsupport
