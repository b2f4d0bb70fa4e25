#include "support/logging/ExceptionText.h"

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

}  // namespace vitrel::support::logging
