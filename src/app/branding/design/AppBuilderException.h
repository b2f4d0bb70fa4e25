#pragma once
// The error the branding core raises when building the branded app fails (a file that cannot be
// downloaded, a font that cannot be loaded). It carries a message, the underlying error's text
// and the stack trace where it happened; what() is the framed text form.

#include <stdexcept>
#include <string>

namespace vitrel::app::branding {

class AppBuilderException : public std::runtime_error {
public:
    AppBuilderException(std::string message, std::string error, std::string stackTrace);

    const std::string& message() const { return m_message; }
    /// The underlying error's text.
    const std::string& error() const { return m_error; }
    const std::string& stackTrace() const { return m_stackTrace; }

    /// "[MIRVEL SDK]\n", two lines of 62 "!", the message, "\nException:\n", the error, "\n",
    /// and two lines of 62 "!" again.
    static std::string textForm(const std::string& message, const std::string& error);

private:
    std::string m_message;
    std::string m_error;
    std::string m_stackTrace;
};

}  // namespace vitrel::app::branding
