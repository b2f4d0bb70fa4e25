/*
 * Writes each request, response and error as a block of separate tagged lines and passes it on
 * with its data unchanged. A block opens with a title and closes with an empty line, and
 * responseLines serves both onResponse and onError. Response bodies take their text from
 * CompactLogInterceptor, so a change to the masking or format there shows up here too.
 */
#include "support/rest/DetailedLogInterceptor.h"

#include <sstream>

#include "support/logging/Log.h"
#include "support/rest/CompactLogInterceptor.h"
#include "support/rest/Masking.h"

namespace vitrel::support::rest {

namespace {

void line(const std::string& text) {
    logging::TaggedLogger::info(DetailedLogInterceptor::kTag, text);
}

// Writes each line of a multi-line text as its own output line.
void lines(const std::string& text) {
    // An empty text writes no line at all. "a\n\nb" writes three, the middle one empty, and a line
    // break at the very end adds none.
    std::istringstream in(text);
    std::string one;
    while (std::getline(in, one)) line(one);
}

std::string uriOf(const RequestOptions& options) {
    try {
        return Masking::uri(options.uri());
    } catch (const std::exception&) {
        return options.baseUrl + options.path;
    }
}

void headerLines(const HttpHeaders& headers) {
    line("headers:");
    // The whole set is masked before the loop, so the loop never handles a raw value.
    const HttpHeaders masked = Masking::headers(headers);
    for (const auto& [name, value] : masked.entries()) line(" " + name + ": " + value);
}

void responseLines(const HttpResponse& response) {
    line("uri: " + uriOf(response.request));
    line("statusCode: " + std::to_string(response.statusCode));
    headerLines(response.headers);
    line("Response Text:");
    lines(CompactLogInterceptor::responseBodyText(response.data));
    line("");
}

}  // namespace

QCoro::Task<RequestStep> DetailedLogInterceptor::onRequest(RequestOptions options) {
    line("*** Request ***");
    line("uri: " + uriOf(options));
    line("method: " + options.method);
    headerLines(options.headers);
    line("data:");
    const auto body = options.body.maskedValue();
    // A string body is written without JSON quotes and escapes, so its own line breaks split it
    // into separate output lines.
    lines(body.is_string() ? body.get<std::string>() : format::dumpJson(body));
    line("");
    co_return RequestStep::next(std::move(options));
}

QCoro::Task<ResponseStep> DetailedLogInterceptor::onResponse(HttpResponse response) {
    line("*** Response ***");
    responseLines(response);
    co_return ResponseStep::next(std::move(response));
}

QCoro::Task<ErrorStep> DetailedLogInterceptor::onError(HttpError error) {
    line("*** HttpError ***:");
    line("uri: " + uriOf(error.request()));
    lines(error.what());
    // An error that carries a response ends with two empty lines, one from responseLines and one
    // from below; without a response there is one.
    if (error.response()) responseLines(*error.response());
    line("");
    co_return ErrorStep::next(std::move(error));
}

}  // namespace vitrel::support::rest
