#pragma once
// An error answer of the backend, as the exception mapper reads it.

#include <exception>
#include <optional>
#include <string>

#include "support/rest/HttpResponse.h"

namespace vitrel::support::rest {

class RequestException : public std::exception {
public:
    RequestException(HttpResponse response, std::string displayText,
                     std::optional<std::string> key = std::nullopt);

    /// The error answer: status code, headers, body.
    const HttpResponse& response() const { return m_response; }
    /// The message to show to the user.
    const std::string& displayText() const { return m_displayText; }
    /// The backend's machine-readable error code.
    const std::optional<std::string>& key() const { return m_key; }

    /// "RequestException displayText[<text>] key[<key or null>]"
    std::string toString() const;
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    HttpResponse m_response;
    std::string m_displayText;
    std::optional<std::string> m_key;
    std::string m_text;
};

}  // namespace vitrel::support::rest
