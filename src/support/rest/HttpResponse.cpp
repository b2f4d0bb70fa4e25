/*
 * Interprets a received answer: the body by its content type, and the announced length. Both read
 * the headers, so headers and body must be filled in before decodeBody is called.
 */
#include "support/rest/HttpResponse.h"

#include <QString>
#include <cctype>
#include <charconv>

#include "support/format/OutsideJson.h"

namespace vitrel::support::rest {

void HttpResponse::decodeBody() {
    if (body.isEmpty()) {
        data = nullptr;
        return;
    }
    std::string type = headers.get("content-type").value_or("");
    for (auto& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A substring test, so "application/problem+json; charset=utf-8" counts as well. A body that
    // fails to parse falls through and is kept as text.
    if (type.find("json") != std::string::npos) {
        if (auto parsed =
                format::tryParseOutsideJson(std::string_view(body.constData(), body.size()))) {
            data = std::move(*parsed);
            return;
        }
    }
    data = bodyText();
}

std::string HttpResponse::bodyText() const {
    return QString::fromUtf8(body).toStdString();
}

std::optional<long long> HttpResponse::contentLength() const {
    auto value = headers.get("content-length");
    if (!value) return std::nullopt;
    std::string_view text = *value;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    // Digits only, which rules out "-5" and also "12, 12", the form HttpHeaders::add gives a
    // repeated header.
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    long long length = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
    // A number too large for long long sets ec and gives nullopt instead of a wrapped value.
    if (ec != std::errc() || end != text.data() + text.size() || length < 0) return std::nullopt;
    return length;
}

}  // namespace vitrel::support::rest
