/*
 * Carries a failed HTTP call as an exception, with its kind, the request, a message and, where
 * there was one, the answer. The constructor composes the full text, and badResponse derives
 * everything from the answer alone.
 */
#include "support/rest/HttpError.h"

#include <utility>

namespace vitrel::support::rest {

HttpError::HttpError(HttpErrorType type, RequestOptions request, std::string message,
                     std::optional<HttpResponse> response)
    : m_type(type),
      m_request(std::move(request)),
      m_message(std::move(message)),
      m_response(std::move(response)) {
    // Stored as a member because what() hands out a pointer into it. A Cancel error with message
    // "x" reads "HttpError [request cancelled]: x".
    m_text = std::string(kTypeName) + " [" + std::string(typeLabel(m_type)) + "]: " + m_message;
}

HttpError HttpError::badResponse(HttpResponse response) {
    // Copied, not moved, so that the answer stored in the error still has its request too.
    RequestOptions request = response.request;
    std::string message = "The request returned an invalid status code of " +
                          std::to_string(response.statusCode) + ".";
    return HttpError(HttpErrorType::BadResponse, std::move(request), std::move(message),
                     std::move(response));
}

std::string_view HttpError::typeLabel(HttpErrorType type) {
    switch (type) {
        case HttpErrorType::ConnectionTimeout:
            return "connection timeout";
        case HttpErrorType::SendTimeout:
            return "send timeout";
        case HttpErrorType::ReceiveTimeout:
            return "receive timeout";
        case HttpErrorType::BadCertificate:
            return "bad certificate";
        case HttpErrorType::BadResponse:
            return "bad response";
        case HttpErrorType::Cancel:
            return "request cancelled";
        case HttpErrorType::ConnectionError:
            return "connection error";
        case HttpErrorType::ResponseTooLarge:
            return "response too large";
        case HttpErrorType::Unknown:
            return "unknown";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "unknown";
}

}  // namespace vitrel::support::rest
