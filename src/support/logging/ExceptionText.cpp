#include "support/logging/ExceptionText.h"

#include "support/logging/Log.h"

namespace vitrel::support::logging {

std::string describeException(const std::exception_ptr& error) {
    if (!error) return "no error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

void logUnhandledError(std::string_view text, std::string_view where) {
    log(Level::Error, "Unhandled error: " + std::string(text) + "\n" + std::string(where));
}

}  // namespace vitrel::support::logging
