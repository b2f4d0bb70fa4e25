/*
 * Builds the framed what() text of a branding failure once, at construction, while its parts stay
 * readable separately.
 */
#include "app/branding/design/AppBuilderException.h"

namespace vitrel::app::branding {

namespace {
const std::string kBang(62, '!');
}

std::string AppBuilderException::textForm(const std::string& message, const std::string& error) {
    std::string frame = kBang + "\n" + kBang + "\n";
    return "[MIRVEL SDK]\n" + frame + message + "\nException:\n" + error + "\n" + frame;
}

// The base class comes first, so textForm reads both strings before the member initialisers move
// them away.
AppBuilderException::AppBuilderException(std::string message, std::string error,
                                         std::string stackTrace)
    : std::runtime_error(textForm(message, error)),
      m_message(std::move(message)),
      m_error(std::move(error)),
      m_stackTrace(std::move(stackTrace)) {}

}  // namespace vitrel::app::branding
