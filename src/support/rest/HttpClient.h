#pragma once
// An HTTP client on QNetworkAccessManager with an ordered interceptor chain. One client per
// backend service; it lives for the process (made by HttpClientBuilder).
//
// Safety: TLS certificates are always verified (SSL errors are never ignored); only http and
// https base URLs are accepted, plain http only where the base URL itself says so; redirects are
// followed only within the same origin, so credentials never travel to another host.

#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <QCoro/QCoroTask>

#include "support/rest/DownloadLimits.h"
#include "support/rest/HttpError.h"
#include "support/rest/HttpResponse.h"
#include "support/rest/RequestOptions.h"

class QNetworkAccessManager;

namespace vitrel::support::rest {

class Interceptor;

/// Settings of a client; each request starts from them.
struct HttpClientOptions {
    /// Used by requests whose own base URL is empty.
    std::string baseUrl;
    std::chrono::milliseconds connectTimeout = RequestOptions::kDefaultTimeout;
    std::chrono::milliseconds sendTimeout = RequestOptions::kDefaultTimeout;
    std::chrono::milliseconds receiveTimeout = RequestOptions::kDefaultTimeout;
    /// Whole-call limit (never re-armed by progress) and largest answer body of a request that
    /// sets neither itself (see DownloadLimits.h).
    std::chrono::milliseconds totalTimeout = limits::kTotalTimeout;
    qint64 maxBodyBytes = limits::kApiReplyBytes;
    /// A network manager to send through (one with a disk cache, say), borrowed: it must outlive
    /// the client. Without one the client has its own.
    QNetworkAccessManager* network = nullptr;
};

class HttpClient : public std::enable_shared_from_this<HttpClient> {
public:
    explicit HttpClient(HttpClientOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const HttpClientOptions& options() const { return m_options; }
    HttpClientOptions& options() { return m_options; }

    /// The chain in order; callers may append or insert (the payloads client puts its token
    /// renewal first). Change it before requests are in flight.
    std::vector<std::shared_ptr<Interceptor>>& interceptors() { return m_interceptors; }
    void addInterceptor(std::shared_ptr<Interceptor> interceptor);

    /// Options for a request with the client's time limits.
    RequestOptions newRequest(std::string method, std::string path) const;

    /// Runs the request through the chain and the network. Gives the answer of a 2xx status;
    /// throws HttpError otherwise (with the answer for an error status). The client must
    /// outlive the call.
    QCoro::Task<HttpResponse> fetch(RequestOptions options);

    QCoro::Task<HttpResponse> get(std::string path, QueryParams query = {});
    /// GET of a whole address from outside with the headers; the body is kept as bytes only.
    /// Goes through the chain like every other request (masked log lines, time limits); a body
    /// longer than `maxBodyBytes` (the client's limit when unset) fails the call.
    QCoro::Task<HttpResponse> download(QUrl address, HttpHeaders headers = {},
                                       std::optional<qint64> maxBodyBytes = std::nullopt);
    QCoro::Task<HttpResponse> post(std::string path, RequestBody body, QueryParams query = {});
    QCoro::Task<HttpResponse> put(std::string path, RequestBody body, QueryParams query = {});

private:
    using Outcome = std::variant<HttpResponse, HttpError>;
    QCoro::Task<Outcome> transmit(RequestOptions options);
    void applyDefaults(RequestOptions& options) const;

    HttpClientOptions m_options;
    std::unique_ptr<QNetworkAccessManager> m_ownManager;
    QNetworkAccessManager* m_manager = nullptr;
    std::vector<std::shared_ptr<Interceptor>> m_interceptors;
};

}  // namespace vitrel::support::rest
