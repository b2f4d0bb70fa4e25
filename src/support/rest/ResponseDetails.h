#pragma once
// The outcome of one request: the response, or one of three kinds of error.

#include <optional>
#include <utility>

#include "support/rest/ErrorValue.h"
#include "support/rest/RequestException.h"

namespace vitrel::support::rest {

template <class T>
struct ResponseDetails {
    /// The decoded response body; absent on error.
    std::optional<T> response;
    /// An error that is not an API error: no answer, an undecodable body.
    std::optional<ErrorValue> networkError;
    /// An internal error, or the text "Was Skip" for a cancelled request.
    std::optional<ErrorValue> unhandledError;
    /// An error answer of the backend.
    std::optional<RequestException> apiError;
    /// False only for a response.
    bool isError = false;

    static ResponseDetails success(T value) {
        ResponseDetails d;
        d.response = std::move(value);
        return d;
    }
    static ResponseDetails network(const ErrorValue& error) {
        ResponseDetails d;
        d.networkError = error;
        d.isError = true;
        return d;
    }
    static ResponseDetails unhandled(const ErrorValue& error) {
        ResponseDetails d;
        d.unhandledError = error;
        d.isError = true;
        return d;
    }
    static ResponseDetails api(const RequestException& error) {
        ResponseDetails d;
        d.apiError = error;
        d.isError = true;
        return d;
    }
};

/// The text of a cancelled request's unhandled error.
inline constexpr const char* kWasSkip = "Was Skip";

}  // namespace vitrel::support::rest
