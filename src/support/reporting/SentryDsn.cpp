/*
 * Splits a project address into its parts once, then builds the upload URL, the address for the
 * envelope and the auth header from those parts. parse hands out an object after its last check
 * has passed, so the builders do not check again. It never reads the URL's password, which is why
 * no secret key can turn up in what they return.
 */
#include "support/reporting/SentryDsn.h"

#include <algorithm>

namespace vitrel::support::reporting {

namespace {

// The key is put unquoted into a comma-separated header, and the project id into a URL path, so
// commas, spaces, slashes and line breaks must stay out.
bool isTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

bool isToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), isTokenChar);
}

}  // namespace

std::optional<SentryDsn> SentryDsn::parse(std::string_view text) {
    if (text.empty() || text.size() > 2048) return std::nullopt;
    // Strict mode refuses malformed text; the tolerant mode would repair it and accept a mistyped
    // address.
    const QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                   QUrl::StrictMode);
    if (!url.isValid() || url.hasQuery() || url.hasFragment()) return std::nullopt;

    SentryDsn dsn;
    dsn.m_scheme = url.scheme().toLower().toStdString();
    if (dsn.m_scheme != "http" && dsn.m_scheme != "https") return std::nullopt;
    dsn.m_publicKey = url.userName(QUrl::FullyDecoded).toStdString();
    dsn.m_host = url.host(QUrl::FullyEncoded).toStdString();
    // -1 stands for no port given; the builders then leave the port out.
    dsn.m_port = url.port(-1);
    if (!isToken(dsn.m_publicKey) || dsn.m_host.empty()) return std::nullopt;

    // "/sentry/42/" loses its last slash, then splits at the last remaining one into prefix
    // "/sentry" and project "42". "/42" gives an empty prefix, and "/" leaves nothing to split and
    // is refused.
    std::string path = url.path(QUrl::FullyEncoded).toStdString();
    while (!path.empty() && path.back() == '/') path.pop_back();
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    dsn.m_projectId = path.substr(slash + 1);
    dsn.m_pathPrefix = path.substr(0, slash);
    if (!isToken(dsn.m_projectId)) return std::nullopt;
    return dsn;
}

QUrl SentryDsn::envelopeUrl() const {
    QUrl url;
    url.setScheme(QString::fromStdString(m_scheme));
    url.setHost(QString::fromStdString(m_host));
    if (m_port >= 0) url.setPort(m_port);
    // Prefix "/sentry" and project "42" give "/sentry/api/42/envelope/".
    url.setPath(QString::fromStdString(m_pathPrefix + "/api/" + m_projectId + "/envelope/"),
                QUrl::StrictMode);
    return url;
}

std::string SentryDsn::publicDsn() const {
    QUrl url;
    url.setScheme(QString::fromStdString(m_scheme));
    url.setUserName(QString::fromStdString(m_publicKey));
    url.setHost(QString::fromStdString(m_host));
    if (m_port >= 0) url.setPort(m_port);
    url.setPath(QString::fromStdString(m_pathPrefix + "/" + m_projectId), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

QByteArray SentryDsn::authHeader(std::string_view client) const {
    return QByteArray("Sentry sentry_version=7, sentry_key=") +
           QByteArray::fromStdString(m_publicKey) +
           ", sentry_client=" + QByteArray(client.data(), static_cast<qsizetype>(client.size()));
}

}  // namespace vitrel::support::reporting
