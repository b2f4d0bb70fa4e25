#pragma once
// A subscription task the POS terminal answered with a status other than success.

#include <optional>
#include <stdexcept>
#include <string>

namespace vitrel::app::models {

class FailedSubscribeError : public std::runtime_error {
public:
    explicit FailedSubscribeError(std::optional<std::string> message = std::nullopt)
        : std::runtime_error(message ? "FailedSubscribeError: " + *message
                                     : std::string("FailedSubscribeError")),
          m_message(std::move(message)) {}

    const std::optional<std::string>& message() const { return m_message; }
    /// "FailedSubscribeError" or "FailedSubscribeError: <message>".
    std::string toString() const { return what(); }

private:
    std::optional<std::string> m_message;
};

}  // namespace vitrel::app::models
