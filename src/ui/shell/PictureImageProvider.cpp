#include "ui/shell/PictureImageProvider.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlEngine>
#include <QThreadPool>
#include <QUrl>
#include <exception>
#include <list>
#include <unordered_map>

#include "app/services/assets/ServiceDishImages.h"
#include "support/registry/ServiceRegistry.h"
#include "ui/shell/DetachedTask.h"

namespace vitrel::ui::shell {

using support::registry::ServiceRegistry;

namespace {

class PictureResponse;

// The engine's loader thread owns a response and may delete it at any time (a picture that is
// no longer wanted); the fetch on the UI thread and the decoder reach it only through this link.
struct ResponseLink {
    QMutex mutex;
    PictureResponse* response = nullptr;
};

class PictureResponse : public QQuickImageResponse {
public:
    explicit PictureResponse(std::shared_ptr<ResponseLink> link) : m_link(std::move(link)) {
        m_link->response = this;
    }
    ~PictureResponse() override {
        QMutexLocker lock(&m_link->mutex);
        m_link->response = nullptr;
    }

    QQuickTextureFactory* textureFactory() const override {
        QMutexLocker lock(&m_link->mutex);
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override {
        QMutexLocker lock(&m_link->mutex);
        return m_error;
    }

    static bool isWanted(const std::shared_ptr<ResponseLink>& link) {
        QMutexLocker lock(&link->mutex);
        return link->response != nullptr;
    }

    /// From any thread; nothing happens when the response is gone.
    static void finish(const std::shared_ptr<ResponseLink>& link, QImage image, QString error) {
        QMutexLocker lock(&link->mutex);
        if (!link->response) return;
        link->response->m_image = std::move(image);
        link->response->m_error = std::move(error);
        // The loader listens from its own thread: the signal is queued, not run here.
        Q_EMIT link->response->finished();
    }

private:
    std::shared_ptr<ResponseLink> m_link;
    QImage m_image;
    QString m_error;
};

QImage decode(const QByteArray& bytes, const QSize& requested, QString& error) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && (requested.width() > 0 || requested.height() > 0)) {
        QSize wanted = full;
        if (requested.width() > 0 && requested.height() > 0)
            wanted = full.scaled(requested, Qt::KeepAspectRatio);
        else if (requested.width() > 0)
            wanted =
                QSize(requested.width(), qMax(1, full.height() * requested.width() / full.width()));
        else
            wanted = QSize(qMax(1, full.width() * requested.height() / full.height()),
                           requested.height());
        // Only ever smaller: a small picture is not blown up before it is drawn.
        if (wanted.width() < full.width()) reader.setScaledSize(wanted);
    }
    QImage image = reader.read();
    if (image.isNull())
        error = QStringLiteral("The picture cannot be decoded: ") + reader.errorString();
    return image;
}

// The fetch reaches its waiters through the process's instance, never through a reference
// held across the suspension.
QCoro::Task<> runFetch(std::shared_ptr<app::services::ServiceDishImages> service, QString url) {
    QByteArray bytes;
    QString error;
    try {
        auto file = co_await service->getImageFile(url.toStdString());
        bytes = std::move(file.bytes);
        if (bytes.isEmpty()) error = QStringLiteral("The picture is empty");
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    PictureFetches::instance().finish(url, bytes, error);
}

}  // namespace

PictureFetches& PictureFetches::instance() {
    static PictureFetches fetches;
    return fetches;
}

QString PictureFetches::lastError(const QString& url) const {
    const auto it = m_errors.find(url);
    return it == m_errors.end() ? QString() : it->second;
}

void PictureFetches::recordOutcome(const QString& url, const QString& error) {
    if (error.isEmpty()) {
        m_errors.erase(url);
        return;
    }
    // Failed addresses are few (they are dropped from the screens); bound the list anyway.
    if (m_errors.size() >= 256) m_errors.clear();
    m_errors[url] = error;
}

bool PictureFetches::isAllowed(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !parsed.host().isEmpty();
}

void PictureFetches::fetch(const QString& url, Done done) {
    if (!isAllowed(url)) {
        const QString error =
            QStringLiteral("Not a picture address: only http and https are fetched");
        recordOutcome(url, error);
        if (done) done({}, error);
        return;
    }
    auto& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<app::services::ServiceDishImages>()) {
        if (done) done({}, QStringLiteral("No picture service"));
        return;
    }
    auto [it, fresh] = m_waiting.try_emplace(url);
    if (done) it->second.push_back(std::move(done));
    if (!fresh) return;
    startDetached(runFetch(registry.get<app::services::ServiceDishImages>(), url), "picture fetch");
}

void PictureFetches::finish(const QString& url, const QByteArray& bytes, const QString& error) {
    recordOutcome(url, error);
    auto node = m_waiting.extract(url);
    if (node.empty()) return;
    for (auto& done : node.mapped())
        if (done) done(bytes, error);
}

void PictureImageProvider::install(QQmlEngine* engine) {
    if (!engine || engine->imageProvider(QLatin1String(providerId))) return;
    engine->addImageProvider(QLatin1String(providerId), new PictureImageProvider);
}

namespace {

// The numbers that stand for picture URLs in QML's addresses. QML asks on the UI thread, the
// engine's loader thread reads them back. Beyond the limit the least recently used address is
// forgotten: every use (a binding asking for the address, the loader reading it back) counts,
// so a picture on screen keeps its number however many others came after it.
class AddressBook {
public:
    static AddressBook& instance() {
        static AddressBook book;
        return book;
    }

    quint64 idOf(const QString& url) {
        QMutexLocker lock(&m_mutex);
        if (const auto it = m_ids.find(url); it != m_ids.end()) {
            touch(it->second);
            return it->second;
        }
        if (m_entries.size() >= PictureImageProvider::kRememberedAddresses) {
            const quint64 oldest = m_recent.back();
            m_recent.pop_back();
            m_ids.erase(m_entries.at(oldest).url);
            m_entries.erase(oldest);
        }
        const quint64 id = m_next++;
        m_recent.push_front(id);
        m_ids.emplace(url, id);
        m_entries.emplace(id, Entry{url, m_recent.begin()});
        return id;
    }

    QString urlOf(quint64 id) {
        QMutexLocker lock(&m_mutex);
        const auto it = m_entries.find(id);
        if (it == m_entries.end()) return {};
        touch(id);
        return it->second.url;
    }

private:
    struct Entry {
        QString url;
        std::list<quint64>::iterator place;
    };

    void touch(quint64 id) { m_recent.splice(m_recent.begin(), m_recent, m_entries.at(id).place); }

    QMutex m_mutex;
    std::map<QString, quint64> m_ids;
    std::unordered_map<quint64, Entry> m_entries;
    std::list<quint64> m_recent;  // most recently used first
    quint64 m_next = 1;
};

}  // namespace

QString PictureImageProvider::source(const QString& url) {
    if (url.isEmpty()) return {};
    return QStringLiteral("image://%1/%2")
        .arg(QLatin1String(providerId))
        .arg(AddressBook::instance().idOf(url));
}

QString PictureImageProvider::urlOfId(const QString& id) {
    bool ok = false;
    const quint64 number = id.toULongLong(&ok);
    return ok ? AddressBook::instance().urlOf(number) : QString();
}

QQuickImageResponse* PictureImageProvider::requestImageResponse(const QString& id,
                                                                const QSize& requestedSize) {
    auto link = std::make_shared<ResponseLink>();
    auto* response = new PictureResponse(link);
    const QString url = urlOfId(id);
    // The engine asks on its loader thread; fetches live on the UI thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [link, url, requestedSize] {
            if (!PictureResponse::isWanted(link)) return;
            PictureFetches::instance().fetch(
                url, [link, requestedSize](const QByteArray& bytes, const QString& error) {
                    if (!error.isEmpty()) {
                        PictureResponse::finish(link, {}, error);
                        return;
                    }
                    QThreadPool::globalInstance()->start([link, bytes, requestedSize] {
                        if (!PictureResponse::isWanted(link)) return;
                        QString decodeError;
                        QImage image = decode(bytes, requestedSize, decodeError);
                        PictureResponse::finish(link, std::move(image), std::move(decodeError));
                    });
                });
        },
        Qt::QueuedConnection);
    return response;
}

}  // namespace vitrel::ui::shell
