#pragma once
// Cache manager of the dish pictures of recommendations: downloads them through one shared disk
// cache in the data folder and derives each picture's background colour from the design's
// "background_dish" setting ("color_left"/"color_right": the bottom-left/right pixel; a colour
// text: that colour; nothing, "" or "default": no colour).

#include <QCoro/QCoroTask>
#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/services/assets/DishImageFile.h"

class QNetworkAccessManager;
class QNetworkDiskCache;

namespace vitrel::support::rest {
class HttpClient;
}
namespace vitrel::support::events {
class ToolsEventBus;
}

namespace vitrel::app::services {

/// A dish picture that could not be fetched or decoded.
class DishImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ServiceDishImages : public QObject {
    Q_OBJECT
    Q_PROPERTY(int concurrentFetches READ concurrentFetches WRITE setConcurrentFetches NOTIFY
                   concurrentFetchesChanged)

public:
    static constexpr const char* keyConcurrentFetches = "ServiceDishImages.keyConcurrentFetches";
    static constexpr int defaultConcurrentFetches = 10;
    /// The current design's "background_dish".
    using ModeSource = std::function<std::optional<std::string>()>;

    struct Collaborators {
        /// Where a picture whose colour was taken is announced (EventDishImageLoaded).
        std::shared_ptr<support::events::ToolsEventBus> bus;
        /// The colour mode; without one no colour is taken.
        ModeSource mode;
        /// The stored concurrency setting (see parseConcurrentFetches).
        std::optional<std::string> storedConcurrentFetches;
    };

    /// The disk cache lives in cacheFolder.
    ServiceDishImages(std::filesystem::path cacheFolder, Collaborators with,
                      QObject* parent = nullptr);
    ~ServiceDishImages() override;

    /// The stored text as an integer; 10 when empty, absent or not an integer.
    static int parseConcurrentFetches(const std::optional<std::string>& stored);
    int concurrentFetches() const { return m_concurrentFetches; }
    void setConcurrentFetches(int value);

    /// The background colour (ARGB) of the picture at the URL, or none.
    std::optional<std::uint32_t> getColor(const std::string& url);
    /// Cached file or download; takes the colour when the mode asks for one and posts
    /// EventDishImageLoaded. Throws DishImageError on a failed download or undecodable picture.
    QCoro::Task<DishImageFile> getImageFile(std::string url);
    /// The disk cache's copy of the URL, or none.
    std::optional<DishImageFile> getFileFromCache(const std::string& key) const;
    /// GET through the shared cache with the headers. Throws DishImageError on failure.
    QCoro::Task<DishImageFile> downloadFile(
        std::string url, std::vector<std::pair<std::string, std::string>> headers);
    /// Empties the colour cache.
    void clearCache();

    /// The bottom-left (left) or bottom-right pixel as ARGB. Throws DishImageError when the bytes
    /// are no picture.
    static std::uint32_t extractColor(const QByteArray& bytes, bool left);
    /// extractColor in the thread pool: decoding a large picture must not stall the UI thread.
    /// The one place besides the AMQP worker where product code leaves the UI thread; the
    /// decode touches nothing but its own bytes.
    static QCoro::Task<std::uint32_t> extractColorInBackground(QByteArray bytes, bool left);
    /// Whether the bytes decode as a picture, decoded in the thread pool.
    static QCoro::Task<bool> decodesInBackground(QByteArray bytes);
    /// The picture at the URL, from the cache or downloaded, decodes; false otherwise. For
    /// the second try of an address that failed on screen.
    QCoro::Task<bool> probe(std::string url);

    /// Colours kept at most; the least recently used goes first.
    static constexpr std::size_t kColorCacheLimit = 512;
    std::size_t colorCacheSize() const { return m_colors.size(); }
    /// The "Accept" value of picture downloads.
    static const char* acceptHeader();

    int queueLength() const { return m_queueLength; }
    /// The shared network access and disk cache for every network picture.
    QNetworkAccessManager* networkAccessManager() const { return m_network; }
    QNetworkDiskCache* diskCache() const { return m_diskCache; }
    /// The folder of the shared disk cache; network pictures of the screens use it too.
    const std::filesystem::path& cacheFolder() const { return m_cacheFolder; }

Q_SIGNALS:
    void concurrentFetchesChanged();

private:
    void rememberMode();
    static bool isPixelMode(const std::optional<std::string>& mode);

    void putColor(const std::string& url, std::uint32_t color);

    std::shared_ptr<support::events::ToolsEventBus> m_bus;
    ModeSource m_modeSource;
    /// Most recently used first; the map points into it.
    std::list<std::pair<std::string, std::uint32_t>> m_colorOrder;
    std::unordered_map<std::string, std::list<std::pair<std::string, std::uint32_t>>::iterator>
        m_colors;
    std::optional<std::string> m_mode;
    int m_queueLength = 0;
    int m_concurrentFetches = defaultConcurrentFetches;
    QNetworkAccessManager* m_network = nullptr;
    QNetworkDiskCache* m_diskCache = nullptr;
    /// Downloads go through it and so through the shared cache (compact, masked log lines).
    std::shared_ptr<support::rest::HttpClient> m_http;
    std::filesystem::path m_cacheFolder;
};

}  // namespace vitrel::app::services
