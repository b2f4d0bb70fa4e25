/*
 * Turns free text into one URL path segment, or throws.
 */
#include "app/api/clients/PathSegment.h"

#include <QByteArray>

#include "support/rest/RequestOptions.h"

namespace vitrel::app::api {

std::string pathSegment(const std::string& text) {
    if (text.empty() || text == "." || text == "..")
        throw support::rest::InvalidRequestError(
            "a path segment must not be empty, \".\" or \"..\"");
    // Encoding works on bytes: "a/b" becomes "a%2Fb", a UTF-8 "ü" becomes "%C3%BC".
    return QByteArray::fromStdString(text).toPercentEncoding().toStdString();
}

}  // namespace vitrel::app::api
