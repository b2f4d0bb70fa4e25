/*
 * Turns request options into the address to call and answers questions about their extra values.
 * uri() takes a complete address if one is set, else joins base URL, path and query; what breaks
 * its rules ends in InvalidRequestError. uriText() gives a text even then.
 */
#include "support/rest/RequestOptions.h"

#include <QByteArray>

namespace vitrel::support::rest {

namespace {

QByteArray encodeQuery(const QueryParams& query) {
    QByteArray out;
    for (const auto& [key, value] : query) {
        if (!out.isEmpty()) out += '&';
        out += QUrl::toPercentEncoding(QString::fromStdString(key));
        out += '=';
        out += QUrl::toPercentEncoding(QString::fromStdString(value));
    }
    return out;
}

// A path piece must stay inside the base URL's path: no query or fragment, and no dot segments
// in any spelling. QUrl decodes "%2E" to "." and some servers decode "%2F" (or take "\\" as
// "/") before they resolve "..", so a segment is also checked after decoding.
bool isDotPiece(const QByteArray& piece) {
    return piece == "." || piece == "..";
}

void checkPath(const std::string& path) {
    if (path.find_first_of("?#") != std::string::npos)
        throw InvalidRequestError("request path holds '?' or '#'");
    // Read as unsigned, bytes of UTF-8 letters are above 0x7F and pass; as signed values they
    // could be negative and fail the first test.
    for (unsigned char c : path)
        if (c <= 0x20 || c == 0x7F)
            throw InvalidRequestError("request path holds a control or space");
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Decoding may reveal new separators, so each decoded segment is split again: "a%2F..%2Fb"
        // becomes "a/../b" and its middle piece is refused. A piece such as "..." passes.
        QByteArray segment = QByteArray::fromPercentEncoding(
            QByteArray::fromStdString(path.substr(start, end - start)));
        segment.replace('\\', '/');
        for (const QByteArray& piece : segment.split('/'))
            if (isDotPiece(piece)) throw InvalidRequestError("request path holds a dot segment");
        // Leaves after the last segment, which is empty when the path is empty or ends in '/'.
        if (end == path.size()) break;
        start = end + 1;
    }
}

}  // namespace

QUrl RequestOptions::uri() const {
    // A complete address wins: base URL, path and query are then not used.
    if (address) {
        const QString scheme = address->scheme().toLower();
        if (!address->isValid() || address->isRelative() || address->host().isEmpty() ||
            (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
            throw InvalidRequestError("address is not an absolute http or https address");
        if (!address->userInfo().isEmpty()) throw InvalidRequestError("address holds user info");
        return *address;
    }
    const QUrl base(QString::fromStdString(baseUrl), QUrl::StrictMode);
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || base.isRelative() || base.host().isEmpty())
        throw InvalidRequestError("base URL is not an absolute address: " + baseUrl);
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        throw InvalidRequestError("base URL is neither http nor https: " + baseUrl);
    if (base.hasQuery() || base.hasFragment() || !base.userInfo().isEmpty())
        throw InvalidRequestError("base URL holds a query, a fragment or user info");
    checkPath(path);

    // The path stays percent-encoded, so escapes in the base are kept. Trailing slashes go so that
    // the join has a single one: base path "/api/" with "v1/x" or "/v1/x" gives "/api/v1/x". With
    // an empty path, "/api/" becomes "/api".
    QByteArray fullPath = base.path(QUrl::FullyEncoded).toUtf8();
    while (fullPath.endsWith('/')) fullPath.chop(1);
    if (!path.empty()) {
        if (path.front() != '/') fullPath += '/';
        fullPath += QByteArray::fromStdString(path);
    }
    QUrl url = base;
    url.setPath(QString::fromUtf8(fullPath), QUrl::StrictMode);
    if (!query.empty()) url.setQuery(QString::fromLatin1(encodeQuery(query)), QUrl::StrictMode);
    // A path or query that strict parsing refuses leaves the URL invalid. The comparison ensures
    // that joining changed neither scheme, host nor port.
    if (!url.isValid() || url.host() != base.host() || url.scheme() != base.scheme() ||
        url.port() != base.port())
        throw InvalidRequestError("request address is not valid");
    return url;
}

std::string RequestOptions::uriText() const {
    try {
        return uri().toEncoded().toStdString();
    } catch (const std::exception&) {
        // The plain join leaves out the query and adds no slash.
        return baseUrl + path;
    }
}

bool RequestOptions::hasExtra(std::string_view key) const {
    return extra.is_object() && extra.contains(key);
}

bool RequestOptions::extraIsTrue(std::string_view key) const {
    if (!hasExtra(key)) return false;
    const auto& value = extra.at(std::string(key));
    // Only the boolean true counts; the number 1 or the string "true" gives false.
    return value.is_boolean() && value.get<bool>();
}

}  // namespace vitrel::support::rest
