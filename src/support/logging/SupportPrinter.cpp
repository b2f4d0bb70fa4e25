/*
 * Builds the single printed line of an event from its time, level label, message and optional
 * error. The time is taken when the event is printed, so a call queued from another thread carries
 * the moment it reached the logger.
 */
#include "support/logging/SupportPrinter.h"

#include <QDateTime>
#include <cstdio>

#include "support/logging/LogEvent.h"

namespace vitrel::support::logging {

std::vector<std::string> SupportPrinter::print(const LogEvent& event) {
    return {line(event, std::chrono::system_clock::now())};
}

// Taking the moment as a parameter keeps the layout independent of the clock, for example
// "2024-05-01 10:20:30.123 [E] Load failed  ERROR: timeout".
std::string SupportPrinter::line(const LogEvent& event, std::chrono::system_clock::time_point at) {
    std::string text = formatTime(at);
    text += ' ';
    text += label(event.level);
    text += ' ';
    text += event.message;
    if (event.error) {
        text += "  ERROR: ";
        text += *event.error;
    }
    return text;
}

std::string SupportPrinter::formatTime(std::chrono::system_clock::time_point at) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(at.time_since_epoch()).count();
    // Floor division keeps instants before 1970 in the right millisecond.
    long long millis = sinceEpoch / 1000;
    // The remainder takes the sign of the dividend: -1 µs gives 0 ms and -1 µs, corrected to -1 ms
    // and 999 µs.
    long long micros = sinceEpoch % 1000;
    if (micros < 0) {
        micros += 1000;
        millis -= 1;
    }
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
    const QDate d = local.date();
    const QTime t = local.time();
    char buf[48];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year(),
                          d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
    // The microseconds follow the milliseconds without a separator, so .123 with 45 µs reads
    // .123045.
    if (micros != 0 && n > 0 && n < int(sizeof buf))
        std::snprintf(buf + n, sizeof buf - std::size_t(n), "%03lld", micros);
    return buf;
}

std::string_view SupportPrinter::label(Level level) {
    switch (level) {
        case Level::Trace:
            return "[T]";
        case Level::Debug:
            return "[D]";
        case Level::Info:
            return "[I]";
        case Level::Warning:
            return "[W]";
        case Level::Error:
            return "[E]";
        case Level::Fatal:
            return "[FATAL]";
    }
    // Reached only by a value outside the enumeration, since each named level returns above.
    return "[?]";
}

}  // namespace vitrel::support::logging
