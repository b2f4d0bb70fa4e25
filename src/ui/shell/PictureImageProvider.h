#pragma once
// The one way network pictures of the context reach the screens: QML asks for
// "image://picture/<number>" (Pictures.source(url) in QML; the number stands for the URL, so
// Qt's own warnings about a picture never print an address or its signed query), and the provider
// fetches the file through the dish pictures' service (ServiceDishImages) and its disk cache. So
// a picture is downloaded once, and its background colour and EventDishImageLoaded follow from
// the same load. Pictures are decoded off the UI thread, at the requested size when one is set.
//
// Only http and https addresses are fetched: a context cannot make the display read local files.

#include <QByteArray>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QQmlEngine;

namespace vitrel::ui::shell {

/// Fetches of network pictures on the UI thread, through the registry's ServiceDishImages: one
/// fetch per address at a time, however many ask for it meanwhile.
class PictureFetches {
public:
    /// Bytes of the picture, or an error text (bytes empty).
    using Done = std::function<void(const QByteArray& bytes, const QString& error)>;

    /// The process's instance; UI thread only.
    static PictureFetches& instance();

    /// Starts (or joins) the fetch of url; done is called on the UI thread, also when the
    /// address is refused or no picture service is registered.
    void fetch(const QString& url, Done done);
    /// Fetches into the disk cache without decoding (pre-loading).
    void preload(const QString& url) { fetch(url, {}); }
    /// Fetches still running.
    std::size_t running() const { return m_waiting.size(); }
    /// Why the last fetch of url failed; empty when it did not (or no fetch failed yet).
    QString lastError(const QString& url) const;
    /// Records the outcome of a fetch (UI thread).
    void recordOutcome(const QString& url, const QString& error);
    /// Ends the fetch of url: records its outcome and calls everyone waiting for it.
    void finish(const QString& url, const QByteArray& bytes, const QString& error);

    /// http or https with a host.
    static bool isAllowed(const QString& url);

private:
    std::map<QString, std::vector<Done>> m_waiting;
    std::map<QString, QString> m_errors;
};

class PictureImageProvider : public QQuickAsyncImageProvider {
public:
    /// The id under which QML asks: "image://picture/…".
    static constexpr const char* providerId = "picture";

    /// Adds the provider to the engine unless it has one under that id.
    static void install(QQmlEngine* engine);
    /// The address QML uses for a picture URL (empty for an empty URL); the same URL always
    /// gets the same address. Any thread.
    static QString source(const QString& url);
    /// The picture URL of the id that QML's address carries; empty for an unknown id. Any thread.
    static QString urlOfId(const QString& id);
    /// Addresses kept; beyond it the least recently used is forgotten (asking again for a
    /// forgotten id fails; a picture in use is never the least recently used one).
    static constexpr std::size_t kRememberedAddresses = 4096;

    QQuickImageResponse* requestImageResponse(const QString& id,
                                              const QSize& requestedSize) override;
};

}  // namespace vitrel::ui::shell
