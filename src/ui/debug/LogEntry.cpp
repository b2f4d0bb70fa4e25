/*
 * Reads a printed log line into time, level and display text and, for HTTP request lines, into
 * address, status, headers and body. fromLine splits off the prefix with a regular expression and
 * hands request lines to parseRequest, which consumes the text from left to right. parseLenient
 * then tries to read headers and body as JSON, and requestPayload prefers that form to the raw
 * text.
 */
#include "ui/debug/LogEntry.h"

#include <QRegularExpression>
#include <algorithm>

#include "support/debug/DebugPayload.h"
#include "support/format/OutsideJson.h"
#include "support/logging/Log.h"

namespace vitrel::ui::debug {

using support::format::Json;

namespace {

const QRegularExpression& linePattern() {
    // Group 1 is the timestamp, group 2 the optional level letter and group 3 the message. The
    // static keeps the compiled pattern for later calls.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}(?:\.\d+)?)(?: \[([A-Z])\])?\s*(.*)$)"));
    return pattern;
}

// The bracketed value that opens at `open` (the index of its "["), brackets inside counted;
// -1 when it does not close.
qsizetype closingBracket(const QString& text, qsizetype open) {
    // For "[a[b]c]" opened at 0 the depth goes 1, 2, 1, 0, and index 6 is returned.
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text[i] == '[') ++depth;
        if (text[i] == ']' && --depth == 0) return i;
    }
    return -1;
}

// "ERROR 404 headers[h] [GET uri] code[404] data[d]" as "[GET uri]code[404]headers[h]data[d]".
QString rebuildErrorParts(const QString& rest) {
    QString url, code, headers, data;
    qsizetype at = 0;
    while (at < rest.size()) {
        const qsizetype open = rest.indexOf('[', at);
        if (open < 0) break;
        // The label is the last word before the bracket: "ERROR 404 headers[" gives "headers". The
        // address has no word of its own in front, so its label is empty.
        const QString label = rest.mid(at, open - at).trimmed().section(' ', -1);
        // Data may hold unbalanced brackets, so it runs to the last one in the text; the other
        // values end at their matching bracket.
        qsizetype close =
            label == QLatin1String("data") ? rest.lastIndexOf(']') : closingBracket(rest, open);
        // A value that never closes takes the rest of the text, which also ends the loop.
        if (close < open) close = rest.size();
        const QString value = rest.mid(open + 1, close - open - 1);
        if (label == QLatin1String("code"))
            code = value;
        else if (label == QLatin1String("headers"))
            headers = value;
        else if (label == QLatin1String("data"))
            data = value;
        else if (label.isEmpty() && value.contains(QLatin1String("http")))
            url = value;
        at = close + 1;
    }
    // The order matters: parseRequest looks for code, headers and data one after the other, each
    // at the start of what is left.
    return "[" + url + "]code[" + code + "]headers[" + headers + "]data[" + data + "]";
}

void parseRequest(LogEntry& entry) {
    const QString& text = entry.display;
    try {
        const qsizetype open = text.indexOf('[');
        const qsizetype close = text.indexOf(']');
        if (open < 0 || close < open) return;
        // The three characters before the bracket hold the arrow. In "Request <= [GET uri]" the
        // bracket is at 11, so the cut starts at 8 and gives "<= GET uri" once the bracket is
        // removed.
        entry.url =
            text.mid(std::max<qsizetype>(0, open - 3), close - std::max<qsizetype>(0, open - 3))
                .remove('[');
        QString rest = text.mid(close + 1).trimmed();
        if (rest.startsWith(QLatin1String("ERROR "))) {
            const qsizetype headersAt = rest.indexOf(QLatin1String("headers"));
            const qsizetype firstOpen = rest.indexOf('[');
            // Headers named before the first bracket mean the parts are in another order and must
            // be rearranged; otherwise dropping the words before that bracket is enough.
            if (headersAt >= 0 && headersAt < firstOpen)
                rest = rebuildErrorParts(rest);
            else if (firstOpen >= 0)
                rest = rest.mid(firstOpen);
        }
        // Skipping the three arrow characters gives "[GET uri]" again. A repeated address has to
        // go, because the parts below are recognised only at the start of the text.
        const QString repeated = "[" + entry.url.mid(3) + "]";
        if (rest.startsWith(repeated)) rest = rest.mid(repeated.size()).trimmed();

        if (rest.startsWith(QLatin1String("code["))) {
            const qsizetype end = rest.indexOf(']');
            // In "code[404]" the bracket closes at 8, so 8 - 5 = 3 characters are taken: "404".
            entry.code = rest.mid(5, end - 5);
            rest = rest.mid(end + 1).trimmed();
        }
        if (rest.startsWith(QLatin1String("headers["))) {
            // Header values may hold "]": the headers end where the data part begins.
            qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral(R"(\]\s*data\[)")));
            // Index 7 is the opening bracket of "headers[", used when no data part follows.
            if (end < 0) end = closingBracket(rest, 7);
            if (end < 0) end = rest.size();
            entry.headers = rest.mid(8, end - 8);
            rest = rest.mid(end + 1).trimmed();
        }
        if (rest.startsWith(QLatin1String("data["))) {
            // The body may contain brackets itself, so its end is looked for from the right.
            const qsizetype end = rest.lastIndexOf(']');
            entry.body = end > 5 ? rest.mid(5, end - 5) : rest.mid(5);
        }
        if (entry.headers) entry.headersJson = LogEntry::parseLenient(*entry.headers);
        entry.bodyJson = LogEntry::parseLenient(entry.body);
    } catch (const std::exception& e) {
        support::logging::log(support::logging::Level::Error, "ScreenLogs", std::string(e.what()));
    }
    // This also runs after a caught exception, with the code read so far. A code that is missing
    // or not a number leaves error false.
    bool isNumber = false;
    const int status = entry.code ? entry.code->trimmed().toInt(&isNumber) : 0;
    entry.error = isNumber && status >= 400 && status <= 599;
}

}  // namespace

std::optional<Json> LogEntry::parseLenient(const QString& text) {
    // A bare number or string is valid JSON but has no tree to show, so only objects and arrays
    // are accepted.
    if (auto parsed = support::format::tryParseOutsideJson(text.toStdString());
        parsed && parsed->is_structured())
        return parsed;
    QString quoted = text;
    // "{a: b, c: d}" becomes {"a": "b", "c": "d"}, so every value read this way is a string.
    quoted.replace(QLatin1String("{"), QLatin1String("{\""))
        .replace(QLatin1String("}"), QLatin1String("\"}"))
        .replace(QLatin1String(": "), QLatin1String("\": \""))
        .replace(QLatin1String(", "), QLatin1String("\", \""));
    if (auto parsed = support::format::tryParseOutsideJson(quoted.toStdString());
        parsed && parsed->is_structured())
        return parsed;
    return std::nullopt;
}

LogEntry LogEntry::fromLine(const QString& line, bool fromFile) {
    LogEntry entry;
    entry.raw = line;
    entry.fromFile = fromFile;
    const auto match = linePattern().match(line);
    QString label;
    if (match.hasMatch()) {
        // Offset 11 skips the date and its blank, and 8 characters take "hh:mm:ss".
        entry.time = match.captured(1).mid(11, 8);
        entry.display = match.captured(3);
        label = match.captured(2);
    } else {
        entry.display = line;
    }
    // The printed label when there is one; else where the printer puts it after a timestamp
    // with six fraction digits.
    if (!label.isEmpty())
        entry.level = label[0];
    else
        entry.level = line.size() <= 28 ? QChar('E') : line[28];
    if ((entry.display.startsWith(QLatin1String("Request <=")) ||
         entry.display.startsWith(QLatin1String("Request =>"))) &&
        line.contains(QLatin1String("data"))) {
        entry.kind = Kind::Request;
        parseRequest(entry);
    }
    return entry;
}

LogEntry LogEntry::title(const QString& text) {
    LogEntry entry;
    entry.kind = Kind::Title;
    entry.raw = text;
    entry.display = text;
    entry.level = QChar('I');
    return entry;
}

QColor LogEntry::levelColor() const {
    if (level == QChar('E')) return QColor(Qt::red);
    if (level == QChar('W')) return QColor(Qt::yellow);
    return QColor(Qt::white);
}

support::debug::DebugPayload LogEntry::requestPayload() const {
    support::debug::DebugPayload payload(url.toStdString());
    if (code) payload.put("Code", code->toStdString());
    if (headersJson)
        payload.put("Headers", *headersJson);
    else if (headers)
        payload.put("Headers", headers->toStdString());
    if (bodyJson)
        payload.put("Body", *bodyJson);
    else
        payload.put("Body", body.toStdString());
    return payload;
}

}  // namespace vitrel::ui::debug
