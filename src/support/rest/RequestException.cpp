/*
 * Keeps an error answer with its display text and key, and prepares the text for what().
 */
#include "support/rest/RequestException.h"

#include <utility>

namespace vitrel::support::rest {

RequestException::RequestException(HttpResponse response, std::string displayText,
                                   std::optional<std::string> key)
    : m_response(std::move(response)),
      m_displayText(std::move(displayText)),
      m_key(std::move(key)) {
    // Built last, from the members, because the parameters have been moved from. Storing it keeps
    // the pointer from what() valid as long as the exception lives.
    m_text = toString();
}

std::string RequestException::toString() const {
    return "RequestException displayText[" + m_displayText + "] key[" + (m_key ? *m_key : "null") +
           "]";
}

}  // namespace vitrel::support::rest
