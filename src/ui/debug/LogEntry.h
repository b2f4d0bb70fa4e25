#pragma once
// One entry of the logs viewer, read from a printed log line: its time, level letter and the
// text without timestamp and label. Request lines of the compact HTTP log ("Request => [...]",
// "Request <= [...]" with a data part) are taken apart into address, status, headers and body,
// the latter two also as JSON where they read as such.

#include <QColor>
#include <QString>
#include <optional>

#include "support/format/Json.h"

namespace vitrel::support::debug {
class DebugPayload;
}

namespace vitrel::ui::debug {

struct LogEntry {
    enum class Kind { Text, Request, Title };

    Kind kind = Kind::Text;
    /// The line as stored.
    QString raw;
    /// "hh:mm:ss" of the timestamp; empty without one.
    QString time;
    /// The line without timestamp and level label.
    QString display;
    bool fromFile = false;
    QChar level;

    // Request entries only.
    /// "<= GET uri" or "=> GET uri".
    QString url;
    std::optional<QString> code;
    std::optional<QString> headers;
    QString body;
    std::optional<support::format::Json> headersJson;
    std::optional<support::format::Json> bodyJson;
    /// The status is an integer from 400 to 599.
    bool error = false;

    /// An entry from a printed line. Parsing failures inside a request line are logged with
    /// the message "ScreenLogs" and keep the parts found so far.
    static LogEntry fromLine(const QString& line, bool fromFile);
    /// A heading made by the viewer.
    static LogEntry title(const QString& text);

    /// Red for "E", yellow for "W", else white.
    QColor levelColor() const;
    /// "Code" (when present), "Headers" (parsed, else as text, when present), "Body" (parsed,
    /// else as text): the tree shown under an expanded request entry.
    support::debug::DebugPayload requestPayload() const;

    /// Headers or body as JSON: as they stand, else with the text form of a map ("{a: b, c:
    /// d}") quoted into JSON; nothing when neither reads.
    static std::optional<support::format::Json> parseLenient(const QString& text);
};

}  // namespace vitrel::ui::debug
