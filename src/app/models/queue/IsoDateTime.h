#pragma once
// A point in time read from ISO 8601 text, as the POS side stamps its tasks: with a zone
// designator ("Z", "+03:00", "+0300", "+03") it is an instant in UTC; without one it is a local
// time of this machine. Microsecond precision; further fraction digits are cut off.
//
// Accepted forms: date "YYYY-MM-DD" or "YYYYMMDD" (the year may have a sign and up to six
// digits), optionally followed by "T" or a space and "HH", "HH:MM", "HH:MM:SS" or
// "HH:MM:SS.fraction" (colons optional, "," allowed before the fraction), then optionally the
// zone designator (a space before it is allowed).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vitrel::app::models {

class IsoDateTime {
public:
    using Instant = std::chrono::sys_time<std::chrono::microseconds>;

    /// The text read as above; nothing when it is not such a date-time or names a day that does
    /// not exist. Texts longer than any valid form are refused without being scanned.
    static std::optional<IsoDateTime> parse(std::string_view text);

    /// A UTC value at `instant`.
    static IsoDateTime fromInstant(Instant instant) { return IsoDateTime(instant, true); }

    /// The instant in UTC (a local time converted with this machine's time zone).
    Instant instant() const { return m_instant; }
    /// True when the text carried a zone designator.
    bool isUtc() const { return m_utc; }

    /// "2024-05-01T10:00:00.000Z" for UTC values, "2024-05-01T13:00:00.000" (the local wall
    /// time) for local ones; the microseconds are appended when they are not zero. Years outside
    /// 0..9999 are written with a sign and six digits.
    std::string toIsoString() const;

    /// Strictly earlier as an instant.
    bool isBefore(const IsoDateTime& other) const { return m_instant < other.m_instant; }
    /// Same instant, whatever the form.
    bool isAtSameMomentAs(const IsoDateTime& other) const { return m_instant == other.m_instant; }

private:
    IsoDateTime(Instant instant, bool utc) : m_instant(instant), m_utc(utc) {}

    Instant m_instant;
    bool m_utc;
};

}  // namespace vitrel::app::models
