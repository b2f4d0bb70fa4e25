#include "ui/shell/ImageCacheNetworkFactory.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslError>

#include "app/services/assets/ImageDiskCache.h"
#include "support/logging/Log.h"
#include "support/rest/Masking.h"

namespace vitrel::ui::shell {

ImageCacheNetworkFactory::ImageCacheNetworkFactory(QString cacheFolder)
    : m_cacheFolder(std::move(cacheFolder)) {}

// The engine asks for managers on its loader threads, and a QNetworkDiskCache is not safe to
// share between threads. Each manager therefore gets its own cache object on the one folder.
// The instances agree through the files: an entry is written to a temporary file and renamed
// into place, so another instance reads either no entry (and fetches) or a whole one; each
// instance trims the folder by the sizes it finds there. Routing every lookup through the UI
// thread instead would stall picture loading behind the event loop and could deadlock when the
// UI thread waits for a loader thread while an engine is torn down.
//
// TLS is verified as usual: certificate errors are logged and the reply fails. Addresses in
// log lines have secret query values masked, as in the HTTP clients' lines.
QNetworkAccessManager* ImageCacheNetworkFactory::create(QObject* parent) {
    auto* manager = new QNetworkAccessManager(parent);
    manager->setCache(new app::services::ImageDiskCache(m_cacheFolder, manager));
    QObject::connect(manager, &QNetworkAccessManager::sslErrors, manager,
                     [](QNetworkReply* reply, const QList<QSslError>& errors) {
                         QStringList texts;
                         for (const auto& error : errors) texts << error.errorString();
                         support::logging::logE("Ошибка TLS при загрузке: " +
                                                    support::rest::Masking::uri(reply->url()),
                                                texts.join(QStringLiteral("; ")).toStdString());
                     });
    QObject::connect(manager, &QNetworkAccessManager::finished, manager, [](QNetworkReply* reply) {
        if (reply->error() == QNetworkReply::NoError ||
            reply->error() == QNetworkReply::OperationCanceledError)
            return;
        support::logging::logE(
            "Ошибка при загрузке изображения: " + support::rest::Masking::uri(reply->url()),
            reply->errorString().toStdString());
    });
    return manager;
}

}  // namespace vitrel::ui::shell
