#include "ui/shell/ImageCacheNetworkFactory.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslError>

#include "app/services/assets/ImageDiskCache.h"
#include "support/logging/Log.h"
#include "support/rest/Masking.h"
#include "ui/shell/EngineAddresses.h"

namespace vitrel::ui::shell {

namespace {

// The answer to a request the engine may not make: it fails at once, without touching the
// network, the disk cache or the file system.
class RefusedReply : public QNetworkReply {
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                 QObject* parent)
        : QNetworkReply(parent) {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        QIODevice::open(QIODevice::ReadOnly);
        setError(ContentAccessDenied, QStringLiteral("Refused: not an address of the display"));
        setFinished(true);
        // The signals come after the caller had the chance to connect to them.
        QMetaObject::invokeMethod(
            this,
            [this] {
                Q_EMIT errorOccurred(ContentAccessDenied);
                Q_EMIT finished();
            },
            Qt::QueuedConnection);
    }
    void abort() override {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

class GuardedNetworkAccessManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override {
        const QUrl url = request.url();
        if (operation == GetOperation && EngineAddresses::allows(url))
            return QNetworkAccessManager::createRequest(operation, request, outgoingData);
        support::logging::log(
            support::logging::Level::Warning,
            "QML engine request refused: " + support::rest::Masking::uri(url).substr(0, 300));
        return new RefusedReply(operation, request, this);
    }
};

}  // namespace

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
// Only GETs of allowed addresses reach the network (see EngineAddresses); the rest are refused
// with a warning line.
//
// TLS is verified as usual: certificate errors are logged and the reply fails. Addresses in
// log lines have secret query values masked, as in the HTTP clients' lines.
QNetworkAccessManager* ImageCacheNetworkFactory::create(QObject* parent) {
    auto* manager = new GuardedNetworkAccessManager(parent);
    if (!m_cacheFolder.isEmpty())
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
        // A refused request has its own warning line.
        if (reply->error() == QNetworkReply::NoError ||
            reply->error() == QNetworkReply::OperationCanceledError ||
            dynamic_cast<RefusedReply*>(reply))
            return;
        support::logging::logE(
            "Ошибка при загрузке изображения: " + support::rest::Masking::uri(reply->url()),
            reply->errorString().toStdString());
    });
    return manager;
}

}  // namespace vitrel::ui::shell
