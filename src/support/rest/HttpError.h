#pragma once
// The failure of an HTTP call: either no answer (time-out, refused, TLS, bad address) or an
// answer with an error status, which it then carries.

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "support/rest/HttpResponse.h"
#include "support/rest/RequestOptions.h"

namespace vitrel::support::rest {

enum class HttpErrorType {
    ConnectionTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadCertificate,
    BadResponse,  ///< the server answered with an error status; `response` is set
    Cancel,
    ConnectionError,
    ResponseTooLarge,  ///< the answer was longer than the request's limit and was cut off
    Unknown,
};

class HttpError : public std::exception {
public:
    HttpError(HttpErrorType type, RequestOptions request, std::string message,
              std::optional<HttpResponse> response = std::nullopt);

    /// An error status answer: "The request returned an invalid status code of <code>."
    static HttpError badResponse(HttpResponse response);

    HttpErrorType type() const { return m_type; }
    const RequestOptions& request() const { return m_request; }
    RequestOptions& request() { return m_request; }
    const std::optional<HttpResponse>& response() const { return m_response; }
    bool hasResponse() const { return m_response.has_value(); }
    /// The underlying error's text (Qt's error text, or the status sentence).
    const std::string& message() const { return m_message; }

    /// "HttpError [<type>]: <message>"
    const char* what() const noexcept override { return m_text.c_str(); }

    static std::string_view typeLabel(HttpErrorType type);
    /// The name this error reports itself by in logs and reports.
    static constexpr std::string_view kTypeName = "HttpError";

private:
    HttpErrorType m_type;
    RequestOptions m_request;
    std::string m_message;
    std::optional<HttpResponse> m_response;
    std::string m_text;
};

}  // namespace vitrel::support::rest
