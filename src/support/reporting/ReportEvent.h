#pragma once
// One error report as the program describes it, before it is turned into the service's format.
// Values may hold credentials: they are masked when the report is encoded, never before.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vitrel::support::reporting {

struct ReportEvent {
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    /// The HTTP request a failure belongs to.
    struct Request {
        std::string url;  ///< without the query
        std::string method;
        std::string queryString;  ///< encoded, without "?"; empty for none
        Pairs headers;
        std::optional<std::string> body;  ///< left out by the body policy when absent
    };
    /// The HTTP answer a failure belongs to.
    struct Response {
        int statusCode = 0;
        std::optional<std::string> body;
        std::optional<long long> bodySize;  ///< from "content-length" when it is a valid number
    };

    /// "fatal", "error", "warning", "info" or "debug".
    std::string level = "error";
    /// A one-line summary; the exception's value when empty.
    std::string message;
    /// The error's type name ("HttpError", "std::runtime_error") and its text.
    std::string exceptionType;
    std::string exceptionValue;
    /// What caught the error ("generic", or the HTTP client integration's name) and its note.
    std::string mechanism = "generic";
    std::optional<std::string> mechanismDescription;
    bool handled = true;
    /// The stack as text, one frame a line, innermost first.
    std::optional<std::string> stackTrace;
    std::optional<Request> request;
    std::optional<Response> response;
    std::optional<std::string> transaction;
    Pairs tags;
};

}  // namespace vitrel::support::reporting
