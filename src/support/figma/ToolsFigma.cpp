/*
 * Turns a design link into a PNG of one node and keeps the state that the overlay draws.
 * setFigmaUrl() stores the link, marks loading and awaits download(), which parses the link, asks
 * the API for the image's address and then fetches the image. State changes are announced on the
 * event bus. init() has to supply a token first, or download() throws before sending a request. A
 * failed download reaches the caller as an empty optional, with its text kept as the last error.
 */
#include "support/figma/ToolsFigma.h"

#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include "support/events/ToolsEventBus.h"
#include "support/figma/EventFigmaUpdate.h"
#include "support/format/OutsideJson.h"
#include "support/logging/Log.h"
#include "support/registry/ServiceRegistry.h"
#include "support/rest/HttpClient.h"
#include "support/rest/HttpError.h"
#include "support/storage/ToolsStorage.h"

namespace vitrel::support::figma {

using format::Json;

namespace {

std::string bodyText(const QByteArray& body) {
    // fromUtf8 replaces malformed sequences.
    return QString::fromUtf8(body).toStdString();
}

}  // namespace

ToolsFigma::ToolsFigma(std::shared_ptr<storage::ToolsStorage> storage, std::string apiBaseUrl)
    : m_storage(std::move(storage)),
      m_client(std::make_shared<rest::HttpClient>(rest::HttpClientOptions{apiBaseUrl})),
      m_apiBaseUrl(std::move(apiBaseUrl)) {}

ToolsFigma::~ToolsFigma() = default;

void ToolsFigma::init(std::string token) {
    m_token = std::move(token);
}

bool ToolsFigma::isFigmaEnabled() const {
    return m_storage->getBool(figmaEnabledKey, false);
}

void ToolsFigma::setFigmaEnabled(bool enabled) {
    m_storage->putBool(figmaEnabledKey, enabled);
    // Announced after storing, because subscribers may read the switch during this call.
    announce();
}

std::string ToolsFigma::getFigmaUrl() const {
    return m_storage->getStringNullable(figmaUrlKey).value_or(std::string());
}

// The second path segment is the file key and the node id comes from the query: a path
// "/design/AbC/Title" with "node-id=12-34" gives "AbC" and "12:34". A link lacking either part
// throws.
FigmaLink ToolsFigma::parseLink(std::string_view link) {
    const QUrl url(QString::fromUtf8(link.data(), qsizetype(link.size())), QUrl::StrictMode);
    if (!url.isValid()) throw FigmaError(kNotExtracted);
    const QStringList segments = url.path().split('/', Qt::SkipEmptyParts);
    if (segments.size() < 2) throw FigmaError(kNotExtracted);
    const QString nodeId =
        QUrlQuery(url).queryItemValue(QStringLiteral("node-id"), QUrl::FullyDecoded);
    if (segments[1].isEmpty() || nodeId.isEmpty()) throw FigmaError(kNotExtracted);
    return {segments[1].toStdString(), QString(nodeId).replace('-', ':').toStdString()};
}

// Without a registered bus this does nothing. Delivery is synchronous, so subscribers have run by
// the time it returns.
void ToolsFigma::announce() const {
    auto& registry = registry::ServiceRegistry::instance();
    if (registry.isRegistered<events::ToolsEventBus>())
        registry.get<events::ToolsEventBus>()->post(EventFigmaUpdate());
}

QCoro::Task<std::optional<QByteArray>> ToolsFigma::setFigmaUrl(std::string link) {
    const auto self = shared_from_this();  // the registry may let go while the download runs
    m_storage->putString(figmaUrlKey, link);
    m_link = link;
    m_loading = true;
    m_image.reset();
    m_lastError.reset();
    // Subscribers run inside this call, so the state must already be consistent: loading, with the
    // earlier image and error gone.
    announce();

    std::optional<QByteArray> bytes;
    std::string error;
    try {
        bytes = co_await download(link);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown error";
    }
    if (!bytes) logging::logE("Error", error);
    // Calls can overlap while a download is awaited. If link A is followed by link B, A's run
    // finds B in m_link and leaves the shared state alone, yet its own caller still receives A's
    // bytes.
    if (m_link != link) co_return bytes;  // a newer link took over
    m_loading = false;
    if (bytes) {
        m_image = bytes;
    } else {
        m_lastError = error;
        m_image.reset();
    }
    announce();
    co_return bytes;
}

QCoro::Task<QByteArray> ToolsFigma::download(std::string link) {
    if (m_token.empty()) throw FigmaError(kNoToken);
    const FigmaLink parsed = parseLink(link);

    auto client = m_client;
    // Encoding the file key keeps it a single path segment, since a slash in it becomes %2F.
    rest::RequestOptions request = client->newRequest(
        "GET", "/v1/images/" +
                   QUrl::toPercentEncoding(QString::fromStdString(parsed.fileKey)).toStdString());
    request.query = {{"ids", parsed.nodeId}, {"format", "png"}};
    request.headers.set("X-Figma-Token", m_token);
    Json answer;
    try {
        const rest::HttpResponse response = co_await client->fetch(std::move(request));
        if (response.statusCode != 200) throw FigmaError(kUnknown);
        // An empty parse result becomes a null Json, which fails the is_object() test below and
        // ends as kNoImageUrl.
        answer = format::tryParseOutsideJson(bodyText(response.body)).value_or(Json());
    } catch (const rest::HttpError& e) {
        // An HTTP error that carries a response is reported like a non-200 status; one without a
        // response is passed on unchanged.
        if (e.hasResponse()) throw FigmaError(kUnknown);
        throw;
    }
    // Points into answer, so answer must stay alive and unmodified until the address has been
    // read.
    const Json* imageUrl = nullptr;
    if (answer.is_object() && answer.contains("images") && answer["images"].is_object() &&
        answer["images"].contains(parsed.nodeId))
        imageUrl = &answer["images"][parsed.nodeId];
    if (!imageUrl || !imageUrl->is_string()) throw FigmaError(kNoImageUrl);

    // The image lives on another host: a request of its own, without the token.
    const QUrl url(QString::fromStdString(imageUrl->get<std::string>()));
    rest::RequestOptions image;
    image.method = "GET";
    // Dropping path, query and fragment leaves the scheme and host, with any port, as the base;
    // the path and the query pairs are handed over separately below.
    image.baseUrl = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                        .toString(QUrl::FullyEncoded)
                        .toStdString();
    image.path = url.path(QUrl::FullyEncoded).toStdString();
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        image.query.emplace_back(key.toStdString(), value.toStdString());
    // Checked while it arrives: a larger frame is cut off, not read whole first.
    image.maxBodyBytes = kMaxImageBytes;
    image.totalTimeout = rest::limits::kLargeDownloadTimeout;
    try {
        const rest::HttpResponse response = co_await client->fetch(std::move(image));
        // The response body becomes the exception text, which setFigmaUrl() logs and, if the link
        // is still current, keeps as the last error.
        if (response.statusCode != 200) throw FigmaError("Error: " + bodyText(response.body));
        // A body of exactly kMaxImageBytes is still accepted.
        if (response.body.size() > kMaxImageBytes) throw FigmaError("Error: image too large");
        co_return response.body;
    } catch (const rest::HttpError& e) {
        if (e.hasResponse()) throw FigmaError("Error: " + bodyText(e.response()->body));
        throw;
    }
}

}  // namespace vitrel::support::figma
