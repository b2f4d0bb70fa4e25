/*
 * Sends HTTP requests through an interceptor chain and a Qt network manager. The verb methods
 * build their options and hand them to fetch, which runs the request hooks, transmit, the response
 * hooks and, on failure, the error hooks, then notes a breadcrumb and returns or throws. transmit
 * makes one network call under two timers and a size limit and gives back an answer or an error as
 * a value. applyDefaults must have filled the options before transmit reads the time limits.
 */
#include "support/rest/HttpClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include "support/rest/DownloadLimits.h"
#include "support/rest/FailureReporter.h"
#include "support/rest/Interceptor.h"
#include "support/rest/Masking.h"

namespace vitrel::support::rest {

namespace {

// Deletion waits for the event loop, because the coroutine that owns the reply can be resumed from
// one of the reply's own signals, where deleting it at once would destroy the sender in
// mid-emission.
struct DeleteLater {
    void operator()(QObject* object) const {
        if (object) object->deleteLater();
    }
};

// Wraps an exception that is not an HttpError, so the chain has a single error type to deal with.
HttpError fromException(const RequestOptions& options, const std::exception& e) {
    return HttpError(HttpErrorType::Unknown, options, e.what());
}

// A call that got no usable answer. transmit hands it back as a value, not thrown: the error
// interceptors see it first and may still turn it into a response; fetch throws what is left.
HttpError noAnswer(HttpErrorType type, const RequestOptions& options, std::string message) {
    return HttpError(type, options, std::move(message));
}

// The error-reporting client's HTTP integration: one breadcrumb per finished call.
void noteBreadcrumb(const RequestOptions& request, const std::optional<HttpResponse>& response,
                    const std::optional<HttpError>& error) {
    try {
        const auto reporter = failureReporter();
        if (!reporter) return;
        HttpBreadcrumb crumb;
        crumb.method = request.method;
        // If the address cannot be built, the crumb falls back to base and path, without the
        // separate query parameters.
        try {
            crumb.url = Masking::uri(request.uri());
        } catch (const std::exception&) {
            crumb.url = request.baseUrl + request.path;
        }
        if (response) crumb.statusCode = response->statusCode;
        if (error) {
            // An error status is known only through the error, since response is empty by then. A
            // call that got no answer leaves statusCode unset.
            if (error->response()) crumb.statusCode = error->response()->statusCode;
            crumb.reason = error->what();
        }
        reporter->addHttpBreadcrumb(crumb);
    } catch (...) {
        // Breadcrumbs never change the outcome of a call.
    }
}

// Used only when a reply has no HTTP status. Aborts by the timers or the size limit are answered
// earlier in transmit, so a cancellation seen here has another cause. Errors not listed, such as a
// refused connection or an unknown host, count as connection errors.
HttpErrorType classify(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::SslHandshakeFailedError:
            return HttpErrorType::BadCertificate;
        case QNetworkReply::OperationCanceledError:
            return HttpErrorType::Cancel;
        case QNetworkReply::TimeoutError:
            return HttpErrorType::ReceiveTimeout;
        case QNetworkReply::ProtocolUnknownError:
        case QNetworkReply::ProtocolInvalidOperationError:
        case QNetworkReply::UnknownNetworkError:
            return HttpErrorType::Unknown;
        default:
            return HttpErrorType::ConnectionError;
    }
}

}  // namespace

// Settles for good which manager is used: changing options().network later has no effect. With a
// borrowed manager m_ownManager stays null, so destroying the client leaves the borrowed one
// alone.
HttpClient::HttpClient(HttpClientOptions options) : m_options(std::move(options)) {
    if (!m_options.network) m_ownManager = std::make_unique<QNetworkAccessManager>();
    m_manager = m_options.network ? m_options.network : m_ownManager.get();
    // Redirects stay within the origin: the bearer token must not follow a redirect elsewhere.
    // Every request says so itself too (see transmit), which covers a borrowed manager.
    if (m_ownManager) m_ownManager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

// Defined here because the header only forward-declares QNetworkAccessManager, and destroying the
// unique_ptr needs the complete type.
HttpClient::~HttpClient() = default;

void HttpClient::addInterceptor(std::shared_ptr<Interceptor> interceptor) {
    m_interceptors.push_back(std::move(interceptor));
}

RequestOptions HttpClient::newRequest(std::string method, std::string path) const {
    RequestOptions options;
    options.method = std::move(method);
    options.path = std::move(path);
    applyDefaults(options);
    return options;
}

// Fills only what the request leaves unset, so it can run twice on the same options: once in
// newRequest and again in fetch.
void HttpClient::applyDefaults(RequestOptions& options) const {
    if (options.baseUrl.empty()) {
        options.baseUrl = m_options.baseUrl;
    } else if (!m_options.baseUrl.empty()) {
        // A relative base is resolved against the client's own. With a client base whose path is
        // "/api/", "v2/" gives "/api/v2/", while "/v2/" replaces the path and gives "/v2/". An
        // absolute base is kept.
        const QUrl own(QString::fromStdString(options.baseUrl));
        if (own.isRelative())
            options.baseUrl = QUrl(QString::fromStdString(m_options.baseUrl))
                                  .resolved(own)
                                  .toEncoded()
                                  .toStdString();
    }
    // transmit dereferences the connect, send and receive limits unchecked and relies on these
    // assignments.
    if (!options.connectTimeout) options.connectTimeout = m_options.connectTimeout;
    if (!options.sendTimeout) options.sendTimeout = m_options.sendTimeout;
    if (!options.receiveTimeout) options.receiveTimeout = m_options.receiveTimeout;
    if (!options.totalTimeout) options.totalTimeout = m_options.totalTimeout;
    if (!options.maxBodyBytes) options.maxBodyBytes = m_options.maxBodyBytes;
    // A content type set by the caller wins over the one the body suggests.
    if (!options.body.isNone() && !options.headers.contains("content-type"))
        options.headers.set("content-type", options.body.contentType());
    if (!options.extra.is_object()) options.extra = format::Json::object();
}

QCoro::Task<HttpResponse> HttpClient::get(std::string path, QueryParams query) {
    RequestOptions options = newRequest("GET", std::move(path));
    options.query = std::move(query);
    co_return co_await fetch(std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::download(QUrl address, HttpHeaders headers,
                                               std::optional<qint64> maxBodyBytes) {
    RequestOptions options = newRequest("GET", {});
    options.address = std::move(address);
    options.headers = std::move(headers);
    // Makes transmit skip decodeBody, so the bytes are left as received.
    options.rawBody = true;
    // newRequest has already put in the client's limit; an unset argument must not wipe it out.
    if (maxBodyBytes) options.maxBodyBytes = maxBodyBytes;
    co_return co_await fetch(std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::post(std::string path, RequestBody body, QueryParams query) {
    RequestOptions options = newRequest("POST", std::move(path));
    options.body = std::move(body);
    options.query = std::move(query);
    co_return co_await fetch(std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::put(std::string path, RequestBody body, QueryParams query) {
    RequestOptions options = newRequest("PUT", std::move(path));
    options.body = std::move(body);
    options.query = std::move(query);
    co_return co_await fetch(std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::fetch(RequestOptions options) {
    // Keeps the client (and so its network manager) alive for the call when it is shared.
    const auto self = weak_from_this().lock();
    // A copy, since the member vector may change while this coroutine is suspended; that would
    // invalidate the iteration. The shared pointers also keep the interceptors alive until the
    // call ends.
    const auto chain = m_interceptors;
    // Needed even after newRequest: post and put set the body afterwards, so this pass is what
    // gives them their content type. It also completes options a caller built by hand.
    applyDefaults(options);

    std::optional<HttpResponse> response;
    std::optional<HttpError> error;
    bool settledByInterceptor = false;

    // Each interceptor sees the options its predecessor returned. The first one to resolve or
    // reject ends the loop and skips both the network and the response hooks; a rejection still
    // goes through the error hooks from the start of the chain.
    for (const auto& interceptor : chain) {
        std::optional<RequestStep> step;
        try {
            // The options are not moved in, so fromException can still use them if the hook
            // throws.
            step.emplace(co_await interceptor->onRequest(options));
        } catch (const HttpError& e) {
            step.emplace(RequestStep::reject(e));
        } catch (const std::exception& e) {
            step.emplace(RequestStep::reject(fromException(options, e)));
        }
        auto& value = step->value();
        if (auto* next = std::get_if<RequestOptions>(&value)) {
            options = std::move(*next);
            continue;
        }
        if (auto* resolved = std::get_if<HttpResponse>(&value)) response = std::move(*resolved);
        if (auto* rejected = std::get_if<HttpError>(&value)) error = std::move(*rejected);
        settledByInterceptor = true;
        break;
    }

    if (!settledByInterceptor) {
        // transmit reports its failures as values, so they enter the error hooks below instead of
        // leaving fetch at once.
        Outcome outcome = co_await transmit(options);
        if (auto* answer = std::get_if<HttpResponse>(&outcome))
            response = std::move(*answer);
        else
            error = std::move(std::get<HttpError>(outcome));

        if (response) {
            // Runs in the same order as the request hooks, not in reverse. A rejection drops the
            // response, so that exactly one of response and error stays set.
            for (const auto& interceptor : chain) {
                std::optional<ResponseStep> step;
                try {
                    step.emplace(co_await interceptor->onResponse(*response));
                } catch (const HttpError& e) {
                    step.emplace(ResponseStep::reject(e));
                } catch (const std::exception& e) {
                    step.emplace(ResponseStep::reject(fromException(response->request, e)));
                }
                auto& value = step->value();
                if (auto* next = std::get_if<HttpResponse>(&value)) {
                    response = std::move(*next);
                    continue;
                }
                error = std::move(std::get<HttpError>(value));
                response.reset();
                break;
            }
        }
    }

    if (error) {
        // Each hook may replace the error or turn it into a response. The first response ends the
        // loop and is returned without passing the response hooks. A hook that throws replaces the
        // current error with its own and the loop goes on.
        for (const auto& interceptor : chain) {
            std::optional<ErrorStep> step;
            try {
                step.emplace(co_await interceptor->onError(*error));
            } catch (const HttpError& e) {
                step.emplace(ErrorStep::next(e));
            } catch (const std::exception& e) {
                step.emplace(ErrorStep::next(fromException(error->request(), e)));
            }
            auto& value = step->value();
            if (auto* next = std::get_if<HttpError>(&value)) {
                error = std::move(*next);
                continue;
            }
            response = std::move(std::get<HttpResponse>(value));
            error.reset();
            break;
        }
    }

    // Exactly one of the two is set here. The note has to precede the throw and the return, which
    // move them away.
    noteBreadcrumb(error ? error->request() : response->request, response, error);
    if (error) throw std::move(*error);
    co_return std::move(*response);
}

QCoro::Task<HttpClient::Outcome> HttpClient::transmit(RequestOptions options) {
    QNetworkRequest request;
    QByteArray payload;
    // A bad address or a body that cannot be encoded becomes an outcome too, before anything is
    // sent.
    try {
        request.setUrl(options.uri());
        payload = options.body.encode();
    } catch (const std::exception& e) {
        co_return noAnswer(HttpErrorType::Unknown, options, e.what());
    }
    for (const auto& [name, value] : options.headers.entries())
        request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);

    // Upper case, so that "get" and "GET" take the same branch below.
    const QByteArray verb = QByteArray::fromStdString(options.method).toUpper();
    std::unique_ptr<QNetworkReply, DeleteLater> reply;
    // The get and deleteResource calls used here carry no body, so a GET or DELETE with a payload
    // goes out as a custom request, as do other verbs such as PATCH. HEAD is sent without its
    // payload.
    if (verb == "GET" && payload.isEmpty())
        reply.reset(m_manager->get(request));
    else if (verb == "HEAD")
        reply.reset(m_manager->head(request));
    else if (verb == "DELETE" && payload.isEmpty())
        reply.reset(m_manager->deleteResource(request));
    else if (verb == "POST")
        reply.reset(m_manager->post(request, payload));
    else if (verb == "PUT")
        reply.reset(m_manager->put(request, payload));
    else
        reply.reset(m_manager->sendCustomRequest(request, verb, payload));

    // One watchdog for the three limits: connecting (until the request is out), sending (while
    // the body uploads) and receiving (between two signs of life of the answer). A second timer
    // bounds the whole call and is never re-armed: progress, however slow, does not extend it.
    enum class Phase { Connecting, Sending, Receiving };
    enum class Abort { None, Phase, Total, TooLarge };
    Phase phase = Phase::Connecting;
    // Holds the first reason for an abort; later ones are ignored.
    Abort aborted = Abort::None;
    // The phase at the moment of the abort. The phase variable itself can still move on before the
    // queued abort runs, which would blame the wrong limit.
    Phase timedOutIn = Phase::Connecting;
    // Stays -1 while the answer has given no length.
    qint64 announcedBytes = -1;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QTimer deadline;
    deadline.setSingleShot(true);
    // Starting a running timer restarts it, so each call grants the full limit of the given phase
    // anew. With a receive limit of 30 s, data at second 29 moves the expiry to second 59.
    auto arm = [&](Phase next) {
        phase = next;
        const auto limit = next == Phase::Connecting ? *options.connectTimeout
                           : next == Phase::Sending  ? *options.sendTimeout
                                                     : *options.receiveTimeout;
        watchdog.start(limit);
    };
    QNetworkReply* raw = reply.get();
    // Aborting finishes the reply and resumes this coroutine; doing it from the event loop
    // keeps that out of the signal that noticed it, whose sender lives in this frame.
    auto abortFor = [&, raw](Abort why) {
        // A finished reply is left alone, and a second reason cannot overwrite the first.
        if (raw->isFinished() || aborted != Abort::None) return;
        aborted = why;
        timedOutIn = phase;
        watchdog.stop();
        deadline.stop();
        QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    const qint64 maxBytes = options.maxBodyBytes.value_or(limits::kApiReplyBytes);
    auto checkSize = [&, raw, maxBytes](qint64 received) {
        // The limit is inclusive: with 1000 bytes allowed, 1000 pass and 1001 abort.
        if (received > maxBytes) abortFor(Abort::TooLarge);
        // Nothing more is read from a reply that is cut off (its buffer would keep growing
        // until the queued abort runs).
        if (aborted == Abort::TooLarge) raw->setReadBufferSize(1);
    };
    // The lambdas here and below refer to locals of this coroutine, which stay valid while it is
    // suspended at the co_await.
    QObject::connect(&watchdog, &QTimer::timeout, raw, [&] { abortFor(Abort::Phase); });
    QObject::connect(&deadline, &QTimer::timeout, raw, [&] { abortFor(Abort::Total); });
    QObject::connect(raw, &QNetworkReply::uploadProgress, &watchdog,
                     [&](qint64 sent, qint64 total) {
                         // 300 of 1000 bytes sent means still sending. 1000 of 1000, or an unknown
                         // or zero total, means waiting for the answer.
                         arm(total > 0 && sent < total ? Phase::Sending : Phase::Receiving);
                     });
    QObject::connect(raw, &QNetworkReply::requestSent, &watchdog, [&] { arm(Phase::Receiving); });
    QObject::connect(raw, &QNetworkReply::metaDataChanged, &watchdog, [&, raw] {
        // Arming comes before the size check: the other way round, it would restart the watchdog
        // that an abort has just stopped.
        arm(Phase::Receiving);
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid()) {
            announcedBytes = length.toLongLong();
            // An announced length over the limit ends the call before the body has to arrive.
            checkSize(announcedBytes);
        }
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, &watchdog,
                     [&](qint64 received, qint64) {
                         // Size first, then the timer: after an abort the watchdog must stay
                         // stopped.
                         checkSize(received);
                         if (aborted == Abort::None) arm(Phase::Receiving);
                     });
    arm(Phase::Connecting);
    // A coarse timer may fire up to 5 % early; the whole-call limit is a promise.
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.start(options.totalTimeout.value_or(limits::kTotalTimeout));

    // A reply may already be finished, when served from a cache for instance, and then there is
    // nothing to wait for.
    if (!raw->isFinished()) co_await raw;
    watchdog.stop();
    deadline.stop();
    // Cuts the timers off from the reply, which outlives this frame until its deferred deletion.
    // The reply's own connections use the watchdog as context and end when it is destroyed.
    QObject::disconnect(&watchdog, nullptr, raw, nullptr);
    QObject::disconnect(&deadline, nullptr, raw, nullptr);
    // A reply that ended before its abort ran may still be longer than allowed (a cached one,
    // say): its size decides.
    if (aborted == Abort::None && raw->bytesAvailable() > maxBytes) aborted = Abort::TooLarge;

    // The abort reasons are checked before the HTTP status: a reply cut off in mid-body may
    // already carry a 200, and its partial body would otherwise pass for a full answer.
    if (aborted == Abort::TooLarge) {
        const std::string limit = std::to_string(maxBytes) + " bytes allowed";
        // With 1000 bytes allowed and 5000 announced, the message names both numbers. Without an
        // announced excess only the limit is known to be passed.
        co_return noAnswer(
            HttpErrorType::ResponseTooLarge, options,
            announcedBytes > maxBytes
                ? "The answer announced " + std::to_string(announcedBytes) +
                      " bytes, more than the " + limit + "; the download was aborted."
                : "The answer was longer than the " + limit + "; the download was aborted.");
    }
    // Shares its type with a receive timeout; only the message tells the two apart.
    if (aborted == Abort::Total) {
        co_return noAnswer(
            HttpErrorType::ReceiveTimeout, options,
            "The request did not finish within " +
                std::to_string(options.totalTimeout.value_or(limits::kTotalTimeout).count()) +
                " ms and was aborted.");
    }
    if (aborted == Abort::Phase) {
        // Type and limit both come from timedOutIn, so the message quotes the limit that really
        // ran out.
        const auto type = timedOutIn == Phase::Connecting ? HttpErrorType::ConnectionTimeout
                          : timedOutIn == Phase::Sending  ? HttpErrorType::SendTimeout
                                                          : HttpErrorType::ReceiveTimeout;
        const auto limit = timedOutIn == Phase::Connecting ? *options.connectTimeout
                           : timedOutIn == Phase::Sending  ? *options.sendTimeout
                                                           : *options.receiveTimeout;
        co_return noAnswer(type, options,
                           "The request took longer than " + std::to_string(limit.count()) +
                               " ms and was aborted.");
    }

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no HTTP answer arrived. An error status such as 404 also sets a network
    // error on the reply, so the status is tested instead of error(), and the 404 goes on as an
    // answer.
    if (!status.isValid() || status.toInt() <= 0) {
        co_return noAnswer(classify(raw->error()), options, raw->errorString().toStdString());
    }

    HttpResponse response;
    response.statusCode = status.toInt();
    response.statusMessage =
        raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString();
    for (const auto& [name, value] : raw->rawHeaderPairs())
        response.headers.add(name.toStdString(), value.toStdString());
    response.body = raw->readAll();
    response.fromCache = raw->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool();
    // Error handling in fetch reads the request back from the response, so it must be set before
    // the response is handed on.
    response.request = options;
    if (!options.rawBody) response.decodeBody();
    // Anything outside 200 to 299 becomes an error that carries the whole answer, including a 3xx
    // that was not followed.
    if (response.statusCode >= 200 && response.statusCode < 300) co_return response;
    co_return HttpError::badResponse(std::move(response));
}

}  // namespace vitrel::support::rest
