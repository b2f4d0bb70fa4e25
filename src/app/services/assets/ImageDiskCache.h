#pragma once
// The on-disk picture cache shared by every network picture (dish pictures and the pictures
// that screens load by URL). Each network access manager gets its own instance; all instances
// work on the same folder (see ImageCacheNetworkFactory for why).

#include <QNetworkDiskCache>
#include <QString>
#include <chrono>

namespace vitrel::app::services {

class ImageDiskCache : public QNetworkDiskCache {
    Q_OBJECT

public:
    /// Upper bound of the folder's size; the oldest pictures go first when it is exceeded.
    static constexpr qint64 maximumSize = qint64{100} * 1024 * 1024;
    /// How long a picture whose server gives no freshness (no max-age, no Expires, no
    /// "Pragma: no-cache") is used without asking the server again.
    static constexpr std::chrono::hours defaultLifetime{24 * 7};

    ImageDiskCache(const QString& folder, QObject* parent);

    QIODevice* prepare(const QNetworkCacheMetaData& metaData) override;
};

}  // namespace vitrel::app::services
