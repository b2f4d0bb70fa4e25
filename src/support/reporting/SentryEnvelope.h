#pragma once
// The error-reporting service's wire format: the event JSON and the envelope that carries it.

#include <QByteArray>
#include <deque>
#include <string>
#include <string_view>

#include "support/format/Json.h"

namespace vitrel::support::reporting {

struct Breadcrumb;
struct ReportEvent;

class SentryEnvelope {
public:
    /// What every event of this program carries besides the report itself.
    struct Context {
        std::string release;
        std::string environment;
        std::string logger = "vitrel";
    };

    /// The client name in the auth header and the event's "sdk".
    static constexpr std::string_view kClientName = "vitrel";
    static constexpr std::string_view kClientVersion = "0.1";

    /// The event, credentials masked and long texts cut: event_id, timestamp, level, platform
    /// "native", logger, message, exception (type, value, mechanism, stack frames), request,
    /// tags, contexts (os, app, response), breadcrumbs.
    static format::Json event(const ReportEvent& report, const std::deque<Breadcrumb>& breadcrumbs,
                              const std::string& eventId, const std::string& timestamp,
                              const Context& context);

    /// Header line {"event_id","dsn","sent_at"}, item header {"type":"event","length":N}, the
    /// event's JSON text (N bytes), each followed by a line break.
    static QByteArray envelope(const std::string& eventId, const std::string& dsn,
                               const std::string& sentAt, const std::string& eventText);

    /// The stack text as service frames: one frame a non-empty line, oldest first.
    static format::Json frames(std::string_view stackTrace);

    /// A new event id: 32 lower-case hex digits.
    static std::string newEventId();
    /// The current time as RFC 3339 UTC with milliseconds.
    static std::string now();
};

}  // namespace vitrel::support::reporting
