/*
 * Serves one JSON document as raw bytes to callers that present the right key. load() or
 * setDocument() fills the bytes, and handle() then tests path, method, key and id in that order,
 * so a wrong key gets 401 whatever id it asks for.
 */
#include "pos-sim/ConfigBackend.h"

#include <QFile>

#include "pos-sim/SimUtil.h"
#include "support/format/Json.h"

namespace vitrel::tools::possim {

using support::format::Json;

ConfigBackend::ConfigBackend(QString configId, const QString& apiKey)
    : m_configId(std::move(configId)), m_authorization("Api-Key " + apiKey.toUtf8()) {}

std::optional<QString> ConfigBackend::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot read the build configuration %1").arg(path);
    }
    QByteArray document = file.readAll();
    // The last argument turns exceptions off: broken text comes back as a discarded value.
    const Json json = Json::parse(document.begin(), document.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return QStringLiteral("the build configuration %1 is not a JSON object").arg(path);
    }
    // Reached after both checks, so a failed load leaves the earlier document in place.
    m_document = std::move(document);
    return std::nullopt;
}

std::optional<SimResponse> ConfigBackend::handle(const SimRequest& request) const {
    const QStringList& s = request.segments;
    // Another path yields nullopt, not 404, so the caller can tell "not ours" from "not found".
    if (s.size() != 4 || s[0] != u"api" || s[1] != u"v01" || s[2] != u"config-app") {
        return std::nullopt;
    }
    if (request.method != "GET") return SimResponse::methodNotAllowed();
    const QByteArray authorization = request.header("Authorization");
    if (authorization.isEmpty()) {
        return SimResponse::error(401, "Authentication credentials were not provided.",
                                  "not_authenticated");
    }
    if (!sameSecret(authorization, m_authorization)) {
        return SimResponse::error(401, "Invalid API key.", "authentication_failed");
    }
    // Until a document is set, even the right id answers 404.
    if (s[3] != m_configId || m_document.isEmpty()) return SimResponse::notFound();
    SimResponse response;
    response.body = m_document;
    return response;
}

}  // namespace vitrel::tools::possim
