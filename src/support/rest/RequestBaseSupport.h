#pragma once
// The parts of RequestBase that do not depend on the response type: reaching the overlay and
// the toasts through the registry, and the internal-error log line.

#include <functional>
#include <optional>
#include <string>

#include "support/rest/ErrorValue.h"
#include "support/rest/ProgressHost.h"

namespace vitrel::support::rest {

class RequestBaseSupport {
public:
    /// Asks the registered ProgressHost for an overlay; nothing when none is registered.
    static std::optional<ProgressKey> showProgress(bool isCancelable,
                                                   std::function<void()> onCancel);
    static void hideProgress(ProgressKey key);
    /// An error toast through the registered Toaster, when the text is present.
    static void showErrorToast(const std::optional<std::string>& text);
    /// The "RequestBase catchInternalError" line.
    static void logInternalError(const ErrorValue& error,
                                 const std::optional<std::string>& stackTrace);
    static std::string internalErrorText(const ErrorValue& error,
                                         const std::optional<std::string>& stackTrace);
};

}  // namespace vitrel::support::rest
