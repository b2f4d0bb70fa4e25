/*
 * Serves dish pictures from a disk cache or the network and keeps a bounded in-memory table of
 * background colours, valid for one design mode at a time. getImageFile is the main path: it finds
 * or downloads the bytes, has a corner pixel read in the thread pool, stores the colour and posts
 * an event, after which getColor can answer for that URL. The disk cache is shared by the HTTP
 * client and the direct lookups. The remembered mode and the colour table belong together, so
 * rememberMode runs before either is relied on and again after a wait.
 */
#include "app/services/assets/ServiceDishImages.h"

#include <QElapsedTimer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>
#include <QUrl>
#include <charconv>
#include <memory>

#include <QCoro/QCoroFuture>

#include "app/branding/design/ColorConverterNullable.h"
#include "app/services/assets/EventDishImageLoaded.h"
#include "app/services/assets/ImageDiskCache.h"
#include "support/events/ToolsEventBus.h"
#include "support/format/PathText.h"
#include "support/logging/Log.h"
#include "support/rest/DownloadLimits.h"
#include "support/rest/HttpClientBuilder.h"
#include "support/rest/HttpError.h"
#include "support/rest/Masking.h"

namespace vitrel::app::services {

namespace logging = support::logging;

// An empty mode source is replaced by one that returns no mode, so rememberMode can call it
// without a check; calling an empty std::function would throw.
ServiceDishImages::ServiceDishImages(std::filesystem::path cacheFolder, Collaborators with,
                                     QObject* parent)
    : QObject(parent),
      m_bus(std::move(with.bus)),
      m_modeSource(with.mode ? std::move(with.mode)
                             : ModeSource([] { return std::optional<std::string>(); })),
      m_concurrentFetches(parseConcurrentFetches(with.storedConcurrentFetches)),
      m_cacheFolder(std::move(cacheFolder)) {
    m_network = new QNetworkAccessManager(this);
    m_diskCache = new ImageDiskCache(support::format::pathToQString(m_cacheFolder), this);
    // The manager takes ownership of the cache, so m_diskCache is valid only as long as m_network.
    m_network->setCache(m_diskCache);
    // The client is given the same manager, so its downloads pass through the cache that
    // getFileFromCache reads.
    support::rest::HttpClientOptions options;
    options.network = m_network;
    options.maxBodyBytes = support::rest::limits::kPictureBytes;
    m_http = support::rest::HttpClientBuilder::instanceClient(
        {}, {}, support::rest::LogMode::Compact, std::move(options));
}

ServiceDishImages::~ServiceDishImages() = default;

int ServiceDishImages::parseConcurrentFetches(const std::optional<std::string>& stored) {
    if (!stored || stored->empty()) return defaultConcurrentFetches;
    int value = 0;
    const char* end = stored->data() + stored->size();
    const auto [ptr, ec] = std::from_chars(stored->data(), end, value);
    // The whole text must be a number: "12" gives 12, while "12a", " 12" and a value too large for
    // int all give the default of 10.
    if (ec != std::errc() || ptr != end) return defaultConcurrentFetches;
    return value;
}

void ServiceDishImages::setConcurrentFetches(int value) {
    // Signalling only a real change keeps a binding that writes the value back from looping.
    if (value == m_concurrentFetches) return;
    m_concurrentFetches = value;
    Q_EMIT concurrentFetchesChanged();
}

const char* ServiceDishImages::acceptHeader() {
    return "image/png,image/bmp,image/jpg,image/tiff,image/gif,image/jpeg,image/webp";
}

bool ServiceDishImages::isPixelMode(const std::optional<std::string>& mode) {
    return mode && (*mode == "color_left" || *mode == "color_right");
}

// Colours are kept by URL alone, without the mode they were taken in. A switch from "color_left"
// to "color_right" therefore has to empty the table, or the old corner's colour would be returned
// for the same URL.
void ServiceDishImages::rememberMode() {
    auto mode = m_modeSource();
    if (mode != m_mode) {
        m_mode = std::move(mode);
        clearCache();
    }
}

std::optional<std::uint32_t> ServiceDishImages::getColor(const std::string& url) {
    rememberMode();
    if (!m_mode || m_mode->empty() || *m_mode == "default") return std::nullopt;
    if (isPixelMode(m_mode)) {
        // An empty URL is treated as a miss without a lookup.
        const auto it = url.empty() ? m_colors.end() : m_colors.find(url);
        if (it == m_colors.end()) return std::nullopt;
        // Reading counts as use, so the entry moves to the front. splice relinks the node without
        // invalidating iterators, which keeps the ones stored in m_colors usable.
        m_colorOrder.splice(m_colorOrder.begin(), m_colorOrder, it->second);
        return it->second->second;
    }
    // Any other mode is read as a colour text and applies to every URL. Text the converter rejects
    // by throwing means no colour.
    try {
        return branding::ColorConverterNullable::parse(*m_mode);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Both containers are emptied together because the map's values are iterators into the list.
void ServiceDishImages::clearCache() {
    m_colors.clear();
    m_colorOrder.clear();
}

void ServiceDishImages::putColor(const std::string& url, std::uint32_t color) {
    if (const auto it = m_colors.find(url); it != m_colors.end()) {
        it->second->second = color;
        m_colorOrder.splice(m_colorOrder.begin(), m_colorOrder, it->second);
        return;
    }
    m_colorOrder.emplace_front(url, color);
    m_colors[url] = m_colorOrder.begin();
    // At the limit of 512, adding a 513th URL drops the one at the back of the list. The map entry
    // goes first, since its key is read from the list node that is then removed.
    while (m_colors.size() > kColorCacheLimit) {
        m_colors.erase(m_colorOrder.back().first);
        m_colorOrder.pop_back();
    }
}

std::uint32_t ServiceDishImages::extractColor(const QByteArray& bytes, bool left) {
    const QImage image = QImage::fromData(bytes);
    // A null image has width and height 0, so the coordinates below would be -1. For a 400 by 300
    // picture they are (0, 299) on the left and (399, 299) on the right.
    if (image.isNull()) throw DishImageError("The picture cannot be decoded");
    return image.pixel(left ? 0 : image.width() - 1, image.height() - 1);
}

namespace {

// Runs work in the global thread pool; the future is completed there and awaited on the
// caller's thread.
template <class T, class Work>
QFuture<T> inPool(Work work) {
    // QPromise can only be moved, so it is held by a shared pointer: that keeps the task copyable
    // for the pool and the promise alive until the task has run.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        try {
            promise->addResult(work());
        } catch (...) {
            // The exception travels in the future and is thrown again at the co_await; leaving the
            // pool thread with it would end the process.
            promise->setException(std::current_exception());
        }
        // Needed after a result and after an exception alike: this is what lets the waiting
        // coroutine go on.
        promise->finish();
    });
    return future;
}

}  // namespace

// The task owns its bytes and uses no member, so it does not depend on the service still existing.
// A DishImageError from extractColor comes out at the co_await.
QCoro::Task<std::uint32_t> ServiceDishImages::extractColorInBackground(QByteArray bytes,
                                                                       bool left) {
    // The future is made in a statement of its own: g++ 12 mishandles temporaries that are
    // built inside a co_await expression.
    QFuture<std::uint32_t> future = inPool<std::uint32_t>(
        [bytes = std::move(bytes), left] { return extractColor(bytes, left); });
    const std::uint32_t color = co_await std::move(future);
    co_return color;
}

QCoro::Task<bool> ServiceDishImages::decodesInBackground(QByteArray bytes) {
    QFuture<bool> future =
        inPool<bool>([bytes = std::move(bytes)] { return !QImage::fromData(bytes).isNull(); });
    const bool decodes = co_await std::move(future);
    co_return decodes;
}

// Leaves colours, queue length and events untouched. An empty cached copy is treated like none and
// requested again, and a failed download becomes false because downloadFile reports it as
// DishImageError.
QCoro::Task<bool> ServiceDishImages::probe(std::string url) {
    std::optional<DishImageFile> file = getFileFromCache(url);
    if (!file || file->bytes.isEmpty()) {
        std::vector<std::pair<std::string, std::string>> headers;
        headers.emplace_back(std::string("Accept"), std::string(acceptHeader()));
        try {
            file = co_await downloadFile(url, std::move(headers));
        } catch (const DishImageError&) {
            co_return false;
        }
    }
    QCoro::Task<bool> decoding = decodesInBackground(std::move(file->bytes));
    const bool decodes = co_await std::move(decoding);
    co_return decodes;
}

std::optional<DishImageFile> ServiceDishImages::getFileFromCache(const std::string& key) const {
    const QUrl url(QString::fromStdString(key));
    if (!m_diskCache->metaData(url).isValid()) return std::nullopt;
    // The caller owns the device that data() returns, hence the unique_ptr.
    std::unique_ptr<QIODevice> data(m_diskCache->data(url));
    if (!data) return std::nullopt;
    return DishImageFile{key, data->readAll(), true};
}

QCoro::Task<DishImageFile> ServiceDishImages::downloadFile(
    std::string url, std::vector<std::pair<std::string, std::string>> headers) {
    support::rest::HttpHeaders sent;
    for (auto& [name, value] : headers) sent.add(std::move(name), std::move(value));
    auto http = m_http;  // the client outlives the call even when the service goes first
    support::rest::HttpResponse response;
    try {
        response = co_await http->download(QUrl(QString::fromStdString(url)), std::move(sent));
    } catch (const support::rest::HttpError& error) {
        // Status 0 stands for a failure without any response, while an answer of 404 puts 404 in
        // the text. This handler comes first so that the status is not lost to the general one
        // below.
        const int status = error.response() ? error.response()->statusCode : 0;
        throw DishImageError("Download failed with status " + std::to_string(status) + ": " +
                             error.what());
    } catch (const std::exception& error) {
        throw DishImageError(std::string("Download failed: ") + error.what());
    }
    co_return DishImageFile{url, std::move(response.body), response.fromCache};
}

namespace {

// Picture addresses may be signed: their secret query values stay out of the log.
std::string maskedUrl(const std::string& url) {
    return support::rest::Masking::uri(QUrl(QString::fromStdString(url)));
}

}  // namespace

// The bytes are decoded only when a pixel mode is set and the URL has no colour yet. In the other
// modes, bytes that are no picture are therefore returned like any others.
QCoro::Task<DishImageFile> ServiceDishImages::getImageFile(std::string url) {
    rememberMode();
    // Counts the calls in progress, this one included, and is taken back on both the normal and
    // the error path. A single call logs a queue of 1, because the log line comes before the
    // decrement.
    ++m_queueLength;
    QElapsedTimer timer;
    timer.start();
    try {
        std::optional<DishImageFile> cached = getFileFromCache(url);
        if (!cached) {
            std::vector<std::pair<std::string, std::string>> headers;
            headers.emplace_back(std::string("Accept"), std::string(acceptHeader()));
            cached = co_await downloadFile(url, std::move(headers));
        }
        DishImageFile file = std::move(*cached);
        rememberMode();  // the design may have changed while the picture was on its way
        if (!file.bytes.isEmpty() && isPixelMode(m_mode) && !m_colors.contains(url)) {
            const bool left = *m_mode == "color_left";
            // The service may be destroyed while the pool decodes. The pointer then turns null,
            // and the file, which lives in the coroutine's own frame, is returned without touching
            // a member.
            QPointer<ServiceDishImages> self(this);
            QCoro::Task<std::uint32_t> decoding = extractColorInBackground(file.bytes, left);
            const std::uint32_t color = co_await std::move(decoding);
            if (!self) co_return file;
            rememberMode();
            // Kept only for the mode it was taken for (the design may have switched meanwhile),
            // and announced once, also when another fetch of the same picture was faster.
            if (isPixelMode(m_mode) && (*m_mode == "color_left") == left &&
                !m_colors.contains(url)) {
                putColor(url, color);
                // Posted after the colour is stored, so a listener that calls getColor at once
                // finds it.
                m_bus->post(EventDishImageLoaded(url));
            }
        }
        logging::logI("Конец загрузки изображения. Время[" + std::to_string(timer.elapsed()) +
                      " ms] Кеш[" + (file.fromCache ? "true" : "false") + "] Очередь[" +
                      std::to_string(m_queueLength) + "] url[" + maskedUrl(url) + "]");
        --m_queueLength;
        co_return file;
    } catch (const std::exception& error) {
        // A picture that cannot be decoded ends here too, and the caller gets the same exception
        // after it is logged.
        logging::logE("Ошибка при загрузке изображения: " + maskedUrl(url), error.what());
        --m_queueLength;
        throw;
    }
}

}  // namespace vitrel::app::services
