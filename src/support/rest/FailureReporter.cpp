/*
 * Finds the reporter in the service registry and turns caught exceptions into error records for
 * it. The reporter is looked up again for each report, and a failing lookup counts as having none.
 */
#include "support/rest/FailureReporter.h"

#include <boost/core/demangle.hpp>
#include <typeinfo>

#include "support/registry/ServiceRegistry.h"

namespace vitrel::support::rest {

std::shared_ptr<FailureReporter> failureReporter() {
    try {
        auto& registry = registry::ServiceRegistry::instance();
        if (!registry.isRegistered<FailureReporter>()) return nullptr;
        return registry.get<FailureReporter>();
    } catch (const std::exception&) {
        return nullptr;
    }
}

void reportException(const std::exception_ptr& error, const std::source_location& where) {
    if (!error) return;
    try {
        const auto reporter = failureReporter();
        if (!reporter) return;
        ErrorReport report;
        // Rethrowing is the way to reach the object behind an exception_ptr; typeid on the
        // reference then yields its run-time type, not std::exception. The stack trace is a single
        // line naming the reporting place.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            report.type = boost::core::demangle(typeid(e).name());
            report.message = e.what();
        } catch (...) {
            report.type = "unknown";
            report.message = "non-standard exception";
        }
        report.stackTrace = std::string("at ") + where.function_name() + " (" + where.file_name() +
                            ":" + std::to_string(where.line()) + ")";
        reporter->reportError(report);
    } catch (...) {
        // Reporting never changes what happens to the caller.
    }
}

}  // namespace vitrel::support::rest
