/*
 * Connects the request template to the application's texts, alerts, auth session and failure
 * reports. Services are looked up in the registry at each call, so a request also works while they
 * are not registered: the alert is dropped, or the session counts as holding no token. The alert,
 * session and error report functions catch exceptions, because they run while a request is already
 * handling a failure.
 */
#include "app/api/pipeline/RequestSupport.h"

#include "app/api/pipeline/RequestExceptionMapper.h"
#include "app/api/pipeline/SessionSink.h"
#include "app/branding/text/TranslationLookup.h"
#include "support/logging/Log.h"
#include "support/registry/ServiceRegistry.h"
#include "support/rest/AlertPresenter.h"
#include "support/rest/FailedRequestInterceptor.h"
#include "support/rest/FailureReporter.h"
#include "support/rest/Masking.h"

namespace vitrel::app::api {

using branding::AppTranslates;
using support::registry::ServiceRegistry;

namespace {

// A failed translation lookup falls back to the built-in text, so building a request does not fail
// over a missing translation.
std::string text(AppTranslates key) {
    try {
        return branding::toString(key);
    } catch (const std::exception&) {
        return std::string(branding::defaultText(key));
    }
}

// Gives nullptr for a type that is not registered; callers must test the result.
template <class T>
std::shared_ptr<T> lookup() {
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<T>()) return nullptr;
    return registry.get<T>();
}

}  // namespace

std::string RequestSupport::connectionErrorText() {
    return text(AppTranslates::errorConnection);
}
std::string RequestSupport::generalErrorText() {
    return text(AppTranslates::errorUnknown);
}
std::string RequestSupport::authErrorText() {
    return text(AppTranslates::authErrorTitle);
}

std::shared_ptr<const support::rest::RequestExceptionMapperBase> RequestSupport::mapper() {
    // Built on first use and then shared by all requests, which is why it is const.
    static const auto instance = std::make_shared<const RequestExceptionMapper>();
    return instance;
}

void RequestSupport::showAlert(const std::optional<std::string>& title,
                               const std::string& debugMessage) {
    if (!title) return;
    try {
        auto presenter = lookup<support::rest::AlertPresenter>();
        // Without a presenter, or without a context to show in, the alert is dropped and not
        // queued.
        if (!presenter || !presenter->hasContext()) return;
        support::rest::AlertRequest alert;
        alert.title = *title;
        alert.isError = true;
        alert.debugMessage = debugMessage;
        presenter->showAlert(alert);
    } catch (...) {
        // An alert that cannot be shown must not turn the request's outcome into another error.
    }
}

bool RequestSupport::sessionHoldsToken() {
    try {
        auto session = lookup<SessionSink>();
        // False also when no session is registered; a 401 is then handled as an ordinary API
        // error, with no sign-out.
        return session && session->isContainsToken();
    } catch (const std::exception& e) {
        support::logging::logE("auth state could not be read", std::string(e.what()));
        return false;
    }
}

void RequestSupport::clearSession() {
    try {
        // An exception leaving here would keep the request from going on to its normal handling of
        // the 401.
        if (auto session = lookup<SessionSink>()) session->signOut();
    } catch (const std::exception& e) {
        support::logging::logE("sign-out failed", std::string(e.what()));
    }
}

void RequestSupport::reportHttpFailure(const support::rest::HttpError& error) {
    static const support::rest::FailedRequestInterceptor reporter(support::rest::BodyPolicy::Small,
                                                                  support::rest::BodyPolicy::Small);
    reporter.report(error);
}

void RequestSupport::reportError(const support::rest::ErrorValue& error,
                                 const std::optional<std::string>& fallbackStackTrace) {
    try {
        const auto reporter = support::rest::failureReporter();
        if (!reporter) return;
        // The error's own stack trace wins; the caller's is used only when the error carries none.
        // The text is masked before it is handed over.
        reporter->reportError({error.typeName(), support::rest::Masking::text(error.text()),
                               error.stackTrace() ? error.stackTrace() : fallbackStackTrace});
    } catch (...) {
        // Reporting never changes the outcome of a request.
    }
}

}  // namespace vitrel::app::api
