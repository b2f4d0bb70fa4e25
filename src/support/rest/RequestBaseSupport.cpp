/*
 * Connects a request to the overlay and the toasts, both looked up in the service registry at each
 * call, and writes the log entry for internal errors. Without a registered service the call does
 * nothing. A std::exception from the lookup or the service is logged and goes no further, so a
 * display failure does not change the outcome of the request.
 */
#include "support/rest/RequestBaseSupport.h"

#include "support/logging/Log.h"
#include "support/registry/ServiceRegistry.h"
#include "support/rest/Toaster.h"

namespace vitrel::support::rest {

namespace {

template <class T>
std::shared_ptr<T> lookup() {
    auto& registry = registry::ServiceRegistry::instance();
    if (!registry.isRegistered<T>()) return nullptr;
    return registry.get<T>();
}

}  // namespace

std::optional<ProgressKey> RequestBaseSupport::showProgress(bool isCancelable,
                                                            std::function<void()> onCancel) {
    // RequestBase::send() shows the overlay before it awaits the call, so an exception leaving
    // here would keep the call from running. An empty result means there is no overlay to hide
    // later.
    try {
        if (auto host = lookup<ProgressHost>())
            return host->show(isCancelable, std::move(onCancel));
    } catch (const std::exception& e) {
        logging::logE("progress overlay could not be shown", std::string(e.what()));
    }
    return std::nullopt;
}

void RequestBaseSupport::hideProgress(ProgressKey key) {
    try {
        if (auto host = lookup<ProgressHost>()) host->hide(key);
    } catch (const std::exception& e) {
        logging::logE("progress overlay could not be hidden", std::string(e.what()));
    }
}

void RequestBaseSupport::showErrorToast(const std::optional<std::string>& text) {
    // Only an absent text is dropped; an empty string still reaches the toaster.
    if (!text) return;
    try {
        if (auto toaster = lookup<Toaster>()) toaster->showError(*text);
    } catch (const std::exception& e) {
        logging::logE("error toast could not be shown", std::string(e.what()));
    }
}

std::string RequestBaseSupport::internalErrorText(const ErrorValue& error,
                                                  const std::optional<std::string>& stackTrace) {
    (void)stackTrace;  // the line shows the error's own trace; the caller's goes to the report
    // With a trace of its own, the error is written as text plus trace; the type name appears only
    // in the form without one.
    if (error.stackTrace())
        return "\n\nException[\n" + error.text() + "\n]\n" + *error.stackTrace() + "\n\n";
    return "\n\nException[" + error.typeName() + "][\n" + error.text() + "\n]";
}

void RequestBaseSupport::logInternalError(const ErrorValue& error,
                                          const std::optional<std::string>& stackTrace) {
    logging::TaggedLogger::error("RequestBase catchInternalError",
                                 internalErrorText(error, stackTrace));
}

}  // namespace vitrel::support::rest
