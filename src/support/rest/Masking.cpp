#include "support/rest/Masking.h"

#include <QUrlQuery>
#include <algorithm>
#include <array>
#include <cctype>

#include "support/rest/HttpHeaders.h"
#include "support/rest/SafeJson.h"

namespace vitrel::support::rest {

using format::Json;

namespace {

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

template <std::size_t N>
bool oneOf(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::any_of(names.begin(), names.end(),
                       [name](std::string_view n) { return equalsIgnoreCase(name, n); });
}

// Objects nest at most SafeJson::kMaxDepth deep when they come from SafeJson::parse; values built
// in code are shallow. The bound keeps a hostile value from exhausting the stack anyway.
constexpr std::size_t kMaxMaskDepth = 512;

Json maskValue(const Json& value, std::size_t depth) {
    if (depth > kMaxMaskDepth) return Json(std::string(Masking::kMask));
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (Masking::isSecretKey(it.key()))
                out[it.key()] = std::string(Masking::kMask);
            else
                out[it.key()] = maskValue(it.value(), depth + 1);
        }
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto& item : value) out.push_back(maskValue(item, depth + 1));
        return out;
    }
    return value;
}

}  // namespace

bool Masking::isSecretHeader(std::string_view name) {
    static constexpr std::array<std::string_view, 6> kNames = {
        "authorization", "proxy-authorization", "cookie", "set-cookie", "x-figma-token", "x-api-key"};
    return oneOf(name, kNames);
}

bool Masking::isSecretKey(std::string_view key) {
    static constexpr std::array<std::string_view, 4> kKeys = {"password", "access_token",
                                                              "refresh_token", "settings_pin"};
    return oneOf(key, kKeys);
}

HttpHeaders Masking::headers(const HttpHeaders& headers) {
    HttpHeaders out;
    for (const auto& [name, value] : headers.entries())
        out.add(name, isSecretHeader(name) ? std::string(kMask) : value);
    return out;
}

Json Masking::json(const Json& value) { return maskValue(value, 0); }

std::vector<std::pair<std::string, std::string>> Masking::form(
    std::vector<std::pair<std::string, std::string>> fields) {
    for (auto& [key, value] : fields)
        if (isSecretKey(key)) value = std::string(kMask);
    return fields;
}

std::string Masking::text(const std::string& body) {
    if (body.empty()) return body;
    if (auto parsed = SafeJson::parse(body)) {
        if (parsed->is_structured()) return SafeJson::dump(json(*parsed));
        return body;
    }
    if (body.find('=') == std::string::npos) return body;
    // "key=value&key=value": mask the values of secret keys, keep everything else as sent.
    std::string out;
    bool changed = false;
    std::size_t start = 0;
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string part = body.substr(start, end - start);
        const std::size_t eq = part.find('=');
        if (eq != std::string::npos) {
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
    auto items = query.queryItems(QUrl::FullyEncoded);
    for (auto& [key, value] : items) {
        if (isSecretKey(QUrl::fromPercentEncoding(key.toUtf8()).toStdString())) {
            value = QString::fromLatin1(kMask.data(), static_cast<qsizetype>(kMask.size()));
            changed = true;
        }
    }
    if (!changed) return url.toEncoded().toStdString();
    QUrl copy = url;
    QUrlQuery masked;
    masked.setQueryItems(items);
    copy.setQuery(masked.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    return copy.toEncoded().toStdString();
}

std::string Masking::dump(const Json& value) { return SafeJson::dump(value); }

}  // namespace vitrel::support::rest
