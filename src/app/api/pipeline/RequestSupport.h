#pragma once
// The parts of Request that do not depend on the response type: the error texts, the alert, the
// auth-session reaction to a 401 and the reports to the error-reporting service.

#include <memory>
#include <optional>
#include <string>

#include "support/rest/ErrorValue.h"

namespace vitrel::support::rest {
class RequestExceptionMapperBase;
class HttpError;
}  // namespace vitrel::support::rest

namespace vitrel::app::api {

class RequestSupport {
public:
    /// Texts of the translation keys `errorConnection`, `errorUnknown`, `authErrorTitle`.
    static std::string connectionErrorText();
    static std::string generalErrorText();
    static std::string authErrorText();

    static std::shared_ptr<const support::rest::RequestExceptionMapperBase> mapper();

    /// Shows the error alert when the UI has a context and the title is present; swallows every
    /// failure of the UI.
    static void showAlert(const std::optional<std::string>& title, const std::string& debugMessage);

    /// Whether the registered auth session holds a token (false without one).
    static bool sessionHoldsToken();
    /// Drops the token of the registered auth session; the pairing stays.
    static void clearSession();

    /// Reports an error answer (request and response bodies up to 4 000 characters).
    static void reportHttpFailure(const support::rest::HttpError& error);
    /// Reports an error with its own stack trace, else with `fallbackStackTrace`.
    static void reportError(const support::rest::ErrorValue& error,
                            const std::optional<std::string>& fallbackStackTrace);
};

}  // namespace vitrel::app::api
