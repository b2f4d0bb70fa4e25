/*
 * Writes a log entry for each request, response and error, and can hold a response back before
 * passing it on. Each hook builds its text with one of the static line methods, logs it and then
 * moves its argument into the next step, so the call goes on with the same data. Headers and
 * bodies are masked on copies made for the log, never in the object that is passed on. onResponse
 * also reads the slow-down settings afresh each time, so a change takes effect with the next
 * response.
 */
#include "support/rest/CompactLogInterceptor.h"

#include <QString>
#include <QTimer>
#include <chrono>

#include <QCoro/QCoroTimer>

#include "support/debug/SlowRequests.h"
#include "support/logging/Log.h"
#include "support/registry/ServiceRegistry.h"
#include "support/rest/Masking.h"

namespace vitrel::support::rest {

using format::Json;

namespace {

constexpr const char* kTag = "Request";

std::string uriOf(const RequestOptions& options) {
    try {
        return Masking::uri(options.uri());
    } catch (const std::exception&) {
        return options.baseUrl + options.path;
    }
}

std::string requestHeaders(const RequestOptions& options) {
    return format::dumpJson(Masking::headers(options.headers).toJson());
}

// Text form of a value: a string as itself, anything else as JSON text.
std::string textForm(const Json& value) {
    return value.is_string() ? value.get<std::string>() : format::dumpJson(value);
}

// A body that is a JSON string goes through the text masking, since it has no keys of its own;
// everything else is masked as a JSON structure.
Json maskedData(const Json& data) {
    if (data.is_string()) return Masking::text(data.get<std::string>());
    return Masking::json(data);
}

// The default value means no slow-down: onResponse waits only with a non-empty filter and a delay
// above 0.
struct SlowDown {
    std::string filter;
    std::int64_t delayMs = 0;
};

// Missing registration, an empty pointer and an exception all end in the default value, so a
// problem with a debug setting cannot fail a real response.
SlowDown slowDown() {
    try {
        auto& registry = registry::ServiceRegistry::instance();
        if (!registry.isRegistered<debug::SlowRequests>()) return {};
        const auto values = registry.get<debug::SlowRequests>();
        if (!values) return {};
        return {values->filter(), values->delayMs()};
    } catch (const std::exception&) {
        return {};
    }
}

bool matches(const std::string& uri, const std::string& filter) {
    return QString::fromStdString(uri).toLower().contains(QString::fromStdString(filter).toLower());
}

}  // namespace

std::string CompactLogInterceptor::requestLine(const RequestOptions& options) {
    return "=> [" + options.method + " " + uriOf(options) + "] headers[" + requestHeaders(options) +
           "] data[" + textForm(options.body.maskedValue()) + "]";
}

// Masks first and formats afterwards, so no branch can return the raw body. A string comes out
// without JSON quotes, and an empty list counts as a list of objects and gives "[]".
std::string CompactLogInterceptor::responseBodyText(const Json& data) {
    const Json masked = maskedData(data);
    if (masked.is_object()) return format::dumpJson(masked);
    if (masked.is_array()) {
        bool allObjects = true;
        for (const auto& item : masked) allObjects = allObjects && item.is_object();
        if (allObjects) return format::dumpJson(masked);
    }
    return textForm(masked);
}

std::string CompactLogInterceptor::slowLine(const HttpResponse& response) {
    return "!= [" + response.request.method + " " + uriOf(response.request) + "] headers[" +
           Masking::headers(response.headers).toText() + "] Запрос замедлен!";
}

std::string CompactLogInterceptor::responseLine(const HttpResponse& response) {
    return "<= [" + response.request.method + " " + uriOf(response.request) + "] code[" +
           std::to_string(response.statusCode) + "] headers[" +
           Masking::headers(response.headers).toText() + "] data[" +
           responseBodyText(response.data) + "]";
}

std::string CompactLogInterceptor::errorLine(const HttpError& error) {
    const RequestOptions& request = error.request();
    std::string line = "Request <= [" + request.method + " " + uriOf(request) + "] ";
    // Without a response there is no status or body to show, so the exception's text takes their
    // place. Its line breaks are folded to keep the entry on one line: "a\r\nb" becomes "a, b".
    if (!error.response()) {
        std::string text;
        for (char c : std::string(error.what())) {
            if (c == '\r') continue;
            if (c == '\n')
                text += ", ";
            else
                text += c;
        }
        return line + "headers[" + requestHeaders(request) + "] Exception [" +
               std::string(HttpError::kTypeName) + "] [" + text + "]";
    }
    // The first method and URI come from the error's request, the second pair from the request
    // stored in the response. The headers shown are the request's.
    const HttpResponse& response = *error.response();
    const std::string status = std::to_string(response.statusCode);
    return line + "ERROR " + status + " headers[" + requestHeaders(request) + "] [" +
           response.request.method + " " + uriOf(response.request) + "] code[" + status +
           "] data[" + responseBodyText(response.data) + "]";
}

QCoro::Task<RequestStep> CompactLogInterceptor::onRequest(RequestOptions options) {
    logging::TaggedLogger::info(kTag, requestLine(options));
    co_return RequestStep::next(std::move(options));
}

QCoro::Task<ResponseStep> CompactLogInterceptor::onResponse(HttpResponse response) {
    const SlowDown slow = slowDown();
    // Only the onResponse path waits; onError passes its error on without a delay.
    if (!slow.filter.empty() && slow.delayMs > 0 &&
        matches(response.request.uriText(), slow.filter)) {
        // Written before the wait, so the log explains the pause while it lasts; the normal
        // response line follows once it is over.
        logging::TaggedLogger::error(kTag, slowLine(response));
        // A precise timer: a coarse one may fire a few per cent early.
        QTimer delay;
        delay.setTimerType(Qt::PreciseTimer);
        delay.setSingleShot(true);
        delay.start(std::chrono::milliseconds(slow.delayMs));
        // Suspends this coroutine only, and the event loop keeps running. The timer and the
        // response live in the coroutine's frame until it resumes. The timer has to be started
        // before this point, or there would be nothing to wait for.
        co_await &delay;
    }
    logging::TaggedLogger::info(kTag, responseLine(response));
    co_return ResponseStep::next(std::move(response));
}

QCoro::Task<ErrorStep> CompactLogInterceptor::onError(HttpError error) {
    // This call takes no tag, which is why errorLine puts "Request" at the start of the text
    // itself.
    logging::log(logging::Level::Error, errorLine(error));
    co_return ErrorStep::next(std::move(error));
}

}  // namespace vitrel::support::rest
