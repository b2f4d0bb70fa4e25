/*
 * Records UI requests in call order and lets a test act as the user or make the alert fail.
 */
#include "testsupport/RecordingRestUi.h"

#include <stdexcept>

namespace vitrel::testsupport {

support::rest::ProgressKey RecordingProgressHost::show(bool isCancelable,
                                                       std::function<void()> onCancel) {
    shown.push_back({next, isCancelable, std::move(onCancel)});
    return next++;
}

void RecordingProgressHost::hide(support::rest::ProgressKey key) {
    // Recorded before the callback, which can thus already see the key in hidden. The entry in
    // shown stays, so userCancels() can reach an overlay that was hidden.
    hidden.push_back(key);
    if (onHide) onHide(key);
}

void RecordingProgressHost::userCancels() {
    if (shown.empty()) return;
    // A copy: the callback may show or hide again.
    const auto onCancel = shown.back().onCancel;
    if (onCancel) onCancel();
}

void RecordingAlertPresenter::showAlert(const support::rest::AlertRequest& alert) {
    // A failing alert is not recorded.
    if (failing) throw std::runtime_error("navigator is gone");
    alerts.push_back(alert);
}

std::vector<std::string> RecordingAlertPresenter::titles() const {
    std::vector<std::string> out;
    out.reserve(alerts.size());
    for (const auto& a : alerts) out.push_back(a.title);
    return out;
}

}  // namespace vitrel::testsupport
