#pragma once
// The address of the error-reporting project: "scheme://publickey@host[:port][/prefix]/projectid".
// The whole DSN is a secret of the build: it never appears in a log line.

#include <QByteArray>
#include <QUrl>
#include <optional>
#include <string>
#include <string_view>

namespace vitrel::support::reporting {

class SentryDsn {
public:
    /// Nothing for text that is not an http(s) DSN with a public key, a host and a project id.
    /// A secret key after the public one (an old DSN form) is accepted and dropped.
    static std::optional<SentryDsn> parse(std::string_view text);

    const std::string& publicKey() const { return m_publicKey; }
    const std::string& projectId() const { return m_projectId; }

    /// "scheme://host[:port][/prefix]/api/<projectid>/envelope/"
    QUrl envelopeUrl() const;
    /// The DSN as it goes into an envelope: without a secret key.
    std::string publicDsn() const;
    /// "Sentry sentry_version=7, sentry_key=<publickey>, sentry_client=<client>"
    QByteArray authHeader(std::string_view client) const;

private:
    std::string m_scheme;
    std::string m_publicKey;
    std::string m_host;
    int m_port = -1;
    std::string m_pathPrefix;  ///< "" or "/prefix"
    std::string m_projectId;
};

}  // namespace vitrel::support::reporting
