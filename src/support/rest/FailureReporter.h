#pragma once
// What the request pipeline and the HTTP interceptors hand to the error-reporting service. The
// error reporter implements this interface and is registered in the service registry under it;
// when nothing is registered, failures are not reported. Callers mask credentials before they
// fill these records; implementations must not block or throw.

#include <exception>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vitrel::support::rest {

/// Mechanism type of reports made by the HTTP client integration.
inline constexpr std::string_view kHttpClientMechanism = "HttpClientIntegration";

/// One failed HTTP call that got an answer with an error status.
struct RequestFailureReport {
    /// Exception type and message: "Failed GET https://host/path?x=1,  status code: 500".
    std::string exceptionType = "HttpClientError";
    std::string message;
    std::string mechanismType = std::string(kHttpClientMechanism);
    /// The underlying error's text.
    std::string mechanismDescription;

    // request context
    std::string url;  ///< without the query
    std::string method;
    std::optional<std::string> queryString;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> requestBody;

    // response context
    int statusCode = 0;
    std::optional<std::string> responseBody;
    std::optional<long long> bodySize;

    /// The request path.
    std::string transaction;
    /// In order: "error_message", "error_code", "status_code"; missing ones left out.
    std::vector<std::pair<std::string, std::string>> tags;
    std::optional<std::string> stackTrace;
};

/// Any other error: a failure without an answer, an internal error.
struct ErrorReport {
    std::string type;
    std::string message;
    std::optional<std::string> stackTrace;
};

/// One finished HTTP call, for the trail of events that precedes a report.
struct HttpBreadcrumb {
    std::string method;
    std::string url;  ///< credentials in the query masked
    std::optional<int> statusCode;
    /// Empty for a success; else the error's text.
    std::string reason;
};

class FailureReporter {
public:
    virtual ~FailureReporter() = default;
    virtual void reportRequestFailure(const RequestFailureReport& report) = 0;
    virtual void reportError(const ErrorReport& report) = 0;
    /// Every HTTP call of the clients ends here; keeping them is optional.
    virtual void addHttpBreadcrumb(const HttpBreadcrumb& breadcrumb) { (void)breadcrumb; }
};

/// The registered reporter, or null when none is registered (or its creation fails).
std::shared_ptr<FailureReporter> failureReporter();

/// Reports a caught error (its run-time type, text and the reporting place) to the registered
/// reporter, if any. Never throws.
void reportException(const std::exception_ptr& error,
                     const std::source_location& where = std::source_location::current());

}  // namespace vitrel::support::rest
