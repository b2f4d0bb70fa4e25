#include "support/rest/RefreshTokenInterceptor.h"

#include "support/logging/Log.h"
#include "support/rest/ErrorValue.h"
#include "support/rest/HttpClient.h"
#include "support/rest/Masking.h"
#include "support/rest/TokenSession.h"

namespace vitrel::support::rest {

namespace {

void debugLine(const std::string& text, std::optional<std::string> error = std::nullopt) {
    logging::log(logging::Level::Debug, text, std::move(error));
}

std::string uriOf(const RequestOptions& options) {
    try {
        return Masking::uri(options.uri());
    } catch (const std::exception&) {
        return options.baseUrl + options.path;
    }
}

std::optional<std::string> bearer(const std::optional<std::string>& token) {
    if (!token) return std::nullopt;
    return "Bearer " + *token;
}

}  // namespace

RefreshTokenInterceptor::RefreshTokenInterceptor(std::shared_ptr<HttpClient> retryClient,
                                                 std::shared_ptr<TokenSession> session)
    : m_retryClient(std::move(retryClient)),
      m_session(std::move(session)),
      m_failureReporter(BodyPolicy::Never, BodyPolicy::Always) {}

QCoro::Task<ErrorStep> RefreshTokenInterceptor::handleError(HttpError error) {
    const RequestOptions& failed = error.request();
    if (failed.extraIsTrue("public") || failed.extraIsTrue("ignoreTokenError"))
        co_return ErrorStep::next(std::move(error));
    if (!error.response() || error.response()->statusCode != 401 || !m_session)
        co_return ErrorStep::next(std::move(error));

    const std::string uri = uriOf(failed);
    debugLine("[RefreshTokenInterceptor] on error " + uri);

    const std::optional<std::string> sentHeader = failed.headers.get("Authorization");
    const std::optional<std::string> token = m_session->accessToken();
    if (token && sentHeader != bearer(token)) {
        // Renewed while this request waited in the queue: repeat it with the new token.
        debugLine("[RefreshTokenInterceptor] Repeat request on error, because token changed " +
                  uri);
        RequestOptions again = failed;
        again.headers.set("Authorization", *bearer(token));
        co_return co_await repeat(std::move(again));
    }
    // Without a token (dropped after a refusal) the display still has its service account: a
    // new token is asked for, so a refused session heals by itself once the backend accepts it.
    debugLine("[RefreshTokenInterceptor] Try refresh token on error " + uri);
    std::optional<std::string> renewed;
    std::exception_ptr failure;
    try {
        renewed = co_await m_session->renewAccessToken();
    } catch (...) {
        failure = std::current_exception();
    }
    if (renewed) {
        RequestOptions again = failed;
        again.headers.set("Authorization", *bearer(renewed));
        debugLine("[RefreshTokenInterceptor] Repeat request after refresh token " + uri);
        co_return co_await repeat(std::move(again));
    }

    debugLine("[RefreshTokenInterceptor] Failed refresh token", std::string(error.what()));
    const std::optional<std::string> now = bearer(m_session->accessToken());
    if (now && now != sentHeader) {
        debugLine(
            "[RefreshTokenInterceptor] Repeat request on error after failed refresh, because "
            "token changed " +
            uri);
        RequestOptions again = failed;
        again.headers.set("Authorization", *now);
        co_return co_await repeat(std::move(again));
    }

    debugLine("[RefreshTokenInterceptor] Failed refresh token " + uri);
    const ErrorValue renewalError = ErrorValue::fromException(failure);
    if (renewalError.is<HttpError>()) {
        m_failureReporter.report(error);
    } else if (const auto reporter = failureReporter()) {
        try {
            reporter->reportError({renewalError.typeName(), Masking::text(renewalError.text()),
                                   renewalError.stackTrace()});
        } catch (...) {
        }
    }
    if (now && now == sentHeader) {
        // The session kept its token: the renewal failed on the way (no answer, a server error),
        // not because the credentials were refused. The request's own 401 would end the session;
        // what happened is that the backend could not be reached, so the caller sees that and
        // tries again later.
        co_return ErrorStep::next(HttpError(
            HttpErrorType::ConnectionError, failed,
            "The access token could not be renewed: " + Masking::text(renewalError.text())));
    }
    co_return ErrorStep::next(std::move(error));
}

QCoro::Task<ErrorStep> RefreshTokenInterceptor::repeat(RequestOptions request) {
    if (!m_retryClient)
        co_return ErrorStep::next(HttpError(HttpErrorType::Unknown, request, "no retry client"));
    std::optional<HttpError> failed;
    try {
        HttpResponse response = co_await m_retryClient->fetch(request);
        co_return ErrorStep::resolve(std::move(response));
    } catch (const HttpError& e) {
        failed = e;
    } catch (const std::exception& e) {
        failed = HttpError(HttpErrorType::Unknown, request, e.what());
    }
    co_return ErrorStep::next(std::move(*failed));
}

}  // namespace vitrel::support::rest
