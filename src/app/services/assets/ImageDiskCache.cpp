#include "app/services/assets/ImageDiskCache.h"

#include <QDateTime>

namespace vitrel::app::services {

namespace {

// Headers that speak about freshness even when no expiry could be read from them: an Expires
// that does not parse ("0", "-1") means already expired, and "Pragma: no-cache" asks for a check
// on every use.
bool saysStale(const QNetworkCacheMetaData& metaData) {
    for (const auto& [name, value] : metaData.rawHeaders()) {
        if (name.compare("expires", Qt::CaseInsensitive) == 0) return true;
        if (name.compare("pragma", Qt::CaseInsensitive) == 0 &&
            value.toLower().contains("no-cache"))
            return true;
    }
    return false;
}

}  // namespace

ImageDiskCache::ImageDiskCache(const QString& folder, QObject* parent) : QNetworkDiskCache(parent) {
    setCacheDirectory(folder);
    setMaximumCacheSize(maximumSize);
}

QIODevice* ImageDiskCache::prepare(const QNetworkCacheMetaData& metaData) {
    // Picture servers often send no freshness at all; without one every screen that shows the
    // picture would fetch it again. "no-cache" and "must-revalidate" still make each use ask the
    // server, whatever the expiry says. A server that marked the picture stale keeps it so.
    if (metaData.expirationDate().isValid() || saysStale(metaData))
        return QNetworkDiskCache::prepare(metaData);
    QNetworkCacheMetaData kept = metaData;
    kept.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(
        std::chrono::duration_cast<std::chrono::seconds>(defaultLifetime).count()));
    return QNetworkDiskCache::prepare(kept);
}

}  // namespace vitrel::app::services
