/*
 * Turns a report and its breadcrumbs into the event JSON, and the event's text into the
 * line-separated bytes that carry it. event builds the tree section by section, leaves absent
 * optional parts out instead of writing null, and scrubs the whole tree as its last step. envelope
 * takes the event as finished text because it has to state the length in bytes, so the caller
 * turns the JSON into text between the two calls. Both take the event id, which stands in the
 * event and in the header line, so the caller must pass the same one.
 */
#include "support/reporting/SentryEnvelope.h"

#include <QDateTime>
#include <QSysInfo>
#include <QUuid>
#include <vector>

#include "support/reporting/Breadcrumb.h"
#include "support/reporting/ReportEvent.h"
#include "support/reporting/ReportScrubber.h"
#include "support/rest/Masking.h"

namespace vitrel::support::reporting {

namespace {

using format::Json;

// Counts non-empty lines. The stack text starts with the innermost frame, so a longer stack loses
// its outermost ones.
constexpr std::size_t kMaxFrames = 200;
constexpr std::size_t kMaxTagValue = 200;
constexpr std::size_t kMaxTagKey = 32;

// Strips "\r" too, so text with Windows line breaks gives clean frames; "\n" is not in the set
// because frames has already split on it. Blank text gives an empty string.
std::string trimmed(std::string_view s) {
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) return {};
    const auto end = s.find_last_not_of(" \t\r");
    return std::string(s.substr(begin, end - begin + 1));
}

Json requestJson(const ReportEvent::Request& r) {
    Json out = Json::object();
    out["url"] = r.url;
    out["method"] = r.method;
    if (!r.queryString.empty()) out["query_string"] = r.queryString;
    Json headers = Json::object();
    // A header name that occurs twice keeps its last value, since each name is one key of the
    // object.
    for (const auto& [name, value] : r.headers) headers[name] = value;
    out["headers"] = std::move(headers);
    if (r.body) out["data"] = rest::Masking::text(*r.body);
    return out;
}

Json responseJson(const ReportEvent::Response& r) {
    Json out = Json::object();
    out["type"] = "response";
    out["status_code"] = r.statusCode;
    if (r.body) out["data"] = rest::Masking::text(*r.body);
    // A negative size is left out like an absent one.
    if (r.bodySize && *r.bodySize >= 0) out["body_size"] = *r.bodySize;
    return out;
}

}  // namespace

Json SentryEnvelope::frames(std::string_view stackTrace) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The "<=" lets an empty text through for one pass, whose blank line is skipped. With "a\nb"
    // (3 bytes) start goes 0, 2, 4 and the loop ends, because end + 1 lies past the size after the
    // last line.
    while (start <= stackTrace.size() && lines.size() < kMaxFrames) {
        auto end = stackTrace.find('\n', start);
        if (end == std::string_view::npos) end = stackTrace.size();
        std::string line = trimmed(stackTrace.substr(start, end - start));
        if (!line.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    Json out = Json::array();
    // The text has the innermost frame first and the service wants it last, so the lines are
    // written backwards: "a\nb" gives the frames "b", "a".
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) out.push_back({{"function", *it}});
    return out;
}

Json SentryEnvelope::event(const ReportEvent& report, const std::deque<Breadcrumb>& breadcrumbs,
                           const std::string& eventId, const std::string& timestamp,
                           const Context& context) {
    Json e = Json::object();
    e["event_id"] = eventId;
    e["timestamp"] = timestamp;
    e["level"] = report.level.empty() ? "error" : report.level;
    e["platform"] = "native";
    e["logger"] = context.logger;
    if (!context.release.empty()) e["release"] = context.release;
    if (!context.environment.empty()) e["environment"] = context.environment;
    e["message"] = report.message.empty() ? report.exceptionValue : report.message;
    if (report.transaction) e["transaction"] = *report.transaction;

    // One of type and value is enough, and a missing type becomes "Error". With both empty the
    // whole section is left out, and the mechanism and stack trace go with it.
    if (!report.exceptionType.empty() || !report.exceptionValue.empty()) {
        Json value = Json::object();
        value["type"] = report.exceptionType.empty() ? "Error" : report.exceptionType;
        value["value"] = report.exceptionValue;
        Json mechanism = {{"type", report.mechanism.empty() ? "generic" : report.mechanism},
                          {"handled", report.handled}};
        if (report.mechanismDescription) mechanism["description"] = *report.mechanismDescription;
        value["mechanism"] = std::move(mechanism);
        if (report.stackTrace) {
            Json frameList = frames(*report.stackTrace);
            // A stack text of blank lines gives no frames, and then the key is left out instead of
            // holding an empty list.
            if (!frameList.empty()) value["stacktrace"] = {{"frames", std::move(frameList)}};
        }
        e["exception"] = {{"values", Json::array({std::move(value)})}};
    }

    if (report.request) e["request"] = requestJson(*report.request);

    // Pairs without a key are skipped. A key that occurs twice keeps its last value, and so do two
    // long keys that become equal once cut.
    Json tags = Json::object();
    for (const auto& [key, value] : report.tags)
        if (!key.empty())
            tags[ReportScrubber::cut(key, kMaxTagKey)] = ReportScrubber::cut(value, kMaxTagValue);
    e["tags"] = std::move(tags);

    Json contexts = Json::object();
    contexts["os"] = {{"name", QSysInfo::productType().toStdString()},
                      {"version", QSysInfo::productVersion().toStdString()},
                      {"kernel_version", QSysInfo::kernelVersion().toStdString()}};
    contexts["app"] = {{"app_name", "vitrel-display"}};
    if (!context.release.empty()) contexts["app"]["app_version"] = context.release;
    // The response belongs under "contexts", unlike the request, which has a top-level section of
    // its own.
    if (report.response) contexts["response"] = responseJson(*report.response);
    e["contexts"] = std::move(contexts);

    Json crumbs = Json::array();
    for (const auto& b : breadcrumbs)
        crumbs.push_back({{"timestamp", b.timestamp},
                          {"type", "default"},
                          {"category", b.category},
                          {"level", "info"},
                          {"message", b.message}});
    e["breadcrumbs"] = {{"values", std::move(crumbs)}};
    e["sdk"] = {{"name", std::string(kClientName)}, {"version", std::string(kClientVersion)}};

    // Must stay after the last section is added: whatever is put into the tree later would go out
    // unmasked and uncut.
    ReportScrubber::scrub(e);
    return e;
}

QByteArray SentryEnvelope::envelope(const std::string& eventId, const std::string& dsn,
                                    const std::string& sentAt, const std::string& eventText) {
    const Json header = {{"event_id", eventId}, {"dsn", dsn}, {"sent_at", sentAt}};
    // size() counts bytes, not characters, and must describe exactly the text appended below:
    // {"a":1} gives 7. The line break after the event is not counted, so eventText must not be
    // changed or formatted again here.
    const Json item = {{"type", "event"}, {"length", eventText.size()}};
    QByteArray out = QByteArray::fromStdString(format::dumpJson(header));
    out += '\n';
    out += QByteArray::fromStdString(format::dumpJson(item));
    out += '\n';
    out += QByteArray::fromStdString(eventText);
    out += '\n';
    return out;
}

std::string SentryEnvelope::newEventId() {
    // Id128 writes the UUID without braces and hyphens, which leaves the 32 hex digits.
    return QUuid::createUuid().toString(QUuid::Id128).toStdString();
}

std::string SentryEnvelope::now() {
    // Taking the time in UTC makes Qt end the text with "Z"; a local time would carry no such
    // mark.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}

}  // namespace vitrel::support::reporting
