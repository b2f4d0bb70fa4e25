#include "app/services/assets/ImageDiskCache.h"

#include <QDateTime>

namespace vitrel::app::services {

ImageDiskCache::ImageDiskCache(const QString& folder, QObject* parent) : QNetworkDiskCache(parent) {
    setCacheDirectory(folder);
    setMaximumCacheSize(maximumSize);
}

QIODevice* ImageDiskCache::prepare(const QNetworkCacheMetaData& metaData) {
    // Picture servers often send no freshness at all; without one every screen that shows the
    // picture would fetch it again. "no-cache" and "must-revalidate" still make each use ask the
    // server, whatever the expiry says.
    if (metaData.expirationDate().isValid()) return QNetworkDiskCache::prepare(metaData);
    QNetworkCacheMetaData kept = metaData;
    kept.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(
        std::chrono::duration_cast<std::chrono::seconds>(defaultLifetime).count()));
    return QNetworkDiskCache::prepare(kept);
}

}  // namespace vitrel::app::services
