#pragma once
// A failed backend call that came back without any error value of its own.

#include <stdexcept>
#include <string>

namespace vitrel::app::models {

class ApiUnknownError : public std::runtime_error {
public:
    explicit ApiUnknownError(std::string message)
        : std::runtime_error("Unknown error: " + message), m_message(std::move(message)) {}

    const std::string& message() const { return m_message; }
    /// "Unknown error: <message>".
    std::string toString() const { return what(); }

private:
    std::string m_message;
};

}  // namespace vitrel::app::models
