/*
 * Turns a failed HTTP call into a record for the registered reporter. onError hands the error to
 * report and then passes it down the chain as it came. report picks a short error record when no
 * answer arrived, and otherwise the full record of buildReport, which sends the query, headers and
 * bodies through Masking before it stores them. Exceptions thrown on the way end in report, so the
 * request does not notice them.
 */
#include "support/rest/FailedRequestInterceptor.h"

#include <QString>
#include <QUrl>

#include "support/rest/Masking.h"

namespace vitrel::support::rest {

using format::Json;

namespace {

// Counts code points instead of bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
// skipped. The bytes 6E C3 A9 ("né") count as 2.
std::size_t characters(const std::string& utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

// A text body unchanged, an object as JSON text, anything else by its text form.
std::string bodyText(const Json& value) {
    return value.is_string() ? value.get<std::string>() : format::dumpJson(value);
}

// Measures the same text that would be stored, so a JSON body is judged by its dumped length.
std::optional<std::string> policed(BodyPolicy policy, const Json& value) {
    const std::string text = bodyText(value);
    if (!FailedRequestInterceptor::allows(policy, text)) return std::nullopt;
    return text;
}

}  // namespace

FailedRequestInterceptor::FailedRequestInterceptor(BodyPolicy requestBodies,
                                                   BodyPolicy responseBodies)
    : m_requestBodies(requestBodies), m_responseBodies(responseBodies) {}

bool FailedRequestInterceptor::allows(BodyPolicy policy, const std::string& text) {
    switch (policy) {
        case BodyPolicy::Never:
            return false;
        case BodyPolicy::Small:
            // Both limits are inclusive: 4000 characters still pass here, 4001 need Medium or
            // Always.
            return characters(text) <= kSmallLimit;
        case BodyPolicy::Medium:
            return characters(text) <= kMediumLimit;
        case BodyPolicy::Always:
            return true;
    }
    // Reached only with a value outside the enumerators, which keeps the body out.
    return false;
}

QCoro::Task<ErrorStep> FailedRequestInterceptor::onError(HttpError error) {
    // Has to run before the return below, which moves the error away.
    report(error);
    co_return ErrorStep::next(std::move(error));
}

RequestFailureReport FailedRequestInterceptor::buildReport(const HttpError& error) const {
    const RequestOptions& request = error.request();
    // Dereferenced without a check: callers must pass an error that carries an answer, as report
    // does.
    const HttpResponse& response = *error.response();
    RequestFailureReport report;

    QUrl url;
    // When the request's address cannot be built, the joined base and path stand in, so the report
    // is still made.
    try {
        url = request.uri();
    } catch (const std::exception&) {
        url = QUrl(QString::fromStdString(request.baseUrl + request.path));
    }
    const std::string fullUri = Masking::uri(url);
    report.message = "Failed " + request.method + " " + fullUri +
                     ",  status code: " + std::to_string(response.statusCode);
    report.mechanismDescription = error.message();

    report.url = url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toEncoded().toStdString();
    report.method = request.method;
    if (url.hasQuery()) {
        const std::string masked = Masking::uri(url);
        // The query is cut out of the masked address, so masked values are what gets stored. A
        // bare "?" at the end leaves queryString unset.
        const auto mark = masked.find('?');
        if (mark != std::string::npos && mark + 1 < masked.size())
            report.queryString = masked.substr(mark + 1);
    }
    const HttpHeaders maskedHeaders = Masking::headers(request.headers);
    for (const auto& entry : maskedHeaders.entries()) report.headers.push_back(entry);
    if (!request.body.isNone())
        report.requestBody = policed(m_requestBodies, request.body.maskedValue());

    report.statusCode = response.statusCode;
    // Masking precedes policed, so the size limits apply to the masked text, and the tags below
    // are read from masked data as well.
    const Json data = response.data.is_string()
                          ? Json(Masking::text(response.data.get<std::string>()))
                          : Masking::json(response.data);
    if (!response.body.isEmpty()) report.responseBody = policed(m_responseBodies, data);
    report.bodySize = response.contentLength();
    report.transaction = url.path(QUrl::FullyEncoded).toStdString();

    if (data.is_object()) {
        if (data.contains("detail") && data.at("detail").is_string())
            report.tags.emplace_back("error_message", data.at("detail").get<std::string>());
        // A textual "code" wins over "error_code". With a numeric "code" of 17 and an "error_code"
        // of "E17", the tag becomes "E17".
        if (data.contains("code") && data.at("code").is_string())
            report.tags.emplace_back("error_code", data.at("code").get<std::string>());
        else if (data.contains("error_code") && data.at("error_code").is_string())
            report.tags.emplace_back("error_code", data.at("error_code").get<std::string>());
    }
    report.tags.emplace_back("status_code", std::to_string(response.statusCode));
    return report;
}

void FailedRequestInterceptor::report(const HttpError& error) const {
    try {
        const auto reporter = failureReporter();
        if (!reporter) return;
        if (!error.response()) {
            reporter->reportError({std::string(HttpError::kTypeName), error.what(), std::nullopt});
            return;
        }
        reporter->reportRequestFailure(buildReport(error));
    } catch (...) {
        // Reporting never changes the outcome of a request.
    }
}

}  // namespace vitrel::support::rest
