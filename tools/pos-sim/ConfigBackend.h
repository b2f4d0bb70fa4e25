#pragma once
// The configuration backend of the debug source: one build configuration document at
// "/api/v01/config-app/<id>/", given only to a request whose "Authorization" header is
// "Api-Key <key>".

#include <QByteArray>
#include <QString>
#include <optional>

#include "pos-sim/SimHttp.h"

namespace vitrel::tools::possim {

class ConfigBackend {
public:
    ConfigBackend(QString configId, const QString& apiKey);

    /// Reads the document to serve; it must be a JSON object. Returns the error text on failure.
    std::optional<QString> load(const QString& path);
    void setDocument(QByteArray document) { m_document = std::move(document); }

    std::optional<SimResponse> handle(const SimRequest& request) const;

private:
    QString m_configId;
    QByteArray m_authorization;
    QByteArray m_document;
};

}  // namespace vitrel::tools::possim
