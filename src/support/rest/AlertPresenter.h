#pragma once
// The UI's standard alert as non-UI code reaches it. The application root installs the QML
// implementation in the service registry; tests install a recording fake.

#include <optional>
#include <string>

namespace vitrel::support::rest {

/// One alert card: a title, an optional message, the error label, and technical detail that is
/// only logged, never shown.
struct AlertRequest {
    std::string title;
    std::optional<std::string> message;
    bool isError = false;
    std::string debugMessage;
};

class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    /// Whether the main navigator has a current context to show an alert in.
    virtual bool hasContext() const = 0;
    /// Shows the alert in that context; may throw when the UI cannot take it.
    virtual void showAlert(const AlertRequest& alert) = 0;
};

}  // namespace vitrel::support::rest
