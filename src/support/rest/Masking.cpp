/*
 * Masks secrets in the shapes HTTP code deals with: headers, JSON, form fields, addresses and
 * plain text. What counts as secret is decided by the shared masking rules; the code here finds
 * names and values and puts the result back together. For a body, the structured pass runs first
 * and the free-text scan then works on its output.
 */
#include "support/rest/Masking.h"

#include <QUrlQuery>

#include "support/format/OutsideJson.h"
#include "support/masking/MaskingRules.h"
#include "support/rest/HttpHeaders.h"

namespace vitrel::support::rest {

using format::Json;

bool Masking::isSecretHeader(std::string_view name) {
    return masking::isSecretHeader(name);
}

bool Masking::isSecretKey(std::string_view key) {
    return masking::isSecretKey(key);
}

HttpHeaders Masking::headers(const HttpHeaders& headers) {
    HttpHeaders out;
    for (const auto& [name, value] : headers.entries())
        out.add(name, isSecretHeader(name) ? std::string(kMask) : value);
    return out;
}

Json Masking::json(const Json& value) {
    return masking::maskJson(value);
}

std::vector<std::pair<std::string, std::string>> Masking::form(
    std::vector<std::pair<std::string, std::string>> fields) {
    // Changes the by-value parameter, so the caller's fields stay as they were and the order is
    // kept.
    for (auto& [key, value] : fields) value = masking::maskValue(masking::ruleForKey(key), value);
    return fields;
}

std::string Masking::text(const std::string& body) {
    return freeText(structuredText(body));
}

std::string Masking::structuredText(const std::string& body) {
    if (body.empty()) return body;
    // A bare JSON scalar such as 12 has no keys to judge, so it is returned as sent and left to
    // the free-text scan.
    if (auto parsed = format::tryParseOutsideJson(body)) {
        if (parsed->is_structured()) return format::dumpJson(json(*parsed));
        return body;
    }
    if (body.find('=') == std::string::npos) return body;
    // "key=value&key=value": mask the values of secret keys, keep everything else as sent.
    std::string out;
    bool changed = false;
    std::size_t start = 0;
    // With "<=" the empty part after a trailing '&' is visited too, so "a=1&" keeps its last
    // character.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string part = body.substr(start, end - start);
        const std::size_t eq = part.find('=');
        if (eq != std::string::npos) {
            // The key is decoded only for the test, '+' before the percent codes so that "%2B"
            // remains a plus. The output keeps the key as sent: "pass%77ord=abc&x=1" becomes
            // "pass%77ord=***&x=1".
            const QByteArray key = QByteArray::fromPercentEncoding(
                QByteArray::fromStdString(part.substr(0, eq)).replace('+', ' '));
            if (isSecretKey(key.toStdString())) {
                part = part.substr(0, eq + 1) + std::string(kMask);
                changed = true;
            }
        }
        if (start > 0) out += '&';
        out += part;
        if (end == body.size()) break;
        start = end + 1;
    }
    return changed ? out : body;
}

std::string Masking::uri(const QUrl& url) {
    if (!url.hasQuery()) return url.toEncoded().toStdString();
    QUrlQuery query(url);
    bool changed = false;
    // Items stay encoded so that a "%26" inside a value does not turn into a separator when the
    // query is put together again.
    auto items = query.queryItems(QUrl::FullyEncoded);
    for (auto& [key, value] : items) {
        if (isSecretKey(QUrl::fromPercentEncoding(key.toUtf8()).toStdString())) {
            value = QString::fromLatin1(kMask.data(), static_cast<qsizetype>(kMask.size()));
            changed = true;
        }
    }
    // Without a secret parameter the address is returned without rebuilding its query.
    if (!changed) return url.toEncoded().toStdString();
    QUrl copy = url;
    QUrlQuery masked;
    masked.setQueryItems(items);
    copy.setQuery(masked.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    return copy.toEncoded().toStdString();
}

std::string Masking::freeText(std::string_view in) {
    return masking::maskFreeText(in);
}

}  // namespace vitrel::support::rest
