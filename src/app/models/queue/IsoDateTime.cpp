/*
 * Parses ISO 8601 text into microseconds since 1970 and formats them back. parse() first lets
 * scan() check the syntax and the field ranges, then turns the fields into an instant: with its
 * own calendar arithmetic when a zone was given, through QDateTime and this machine's time zone
 * otherwise. toIsoString() makes the same choice from the UTC flag, so a value is written in the
 * kind of time it was read in. Both paths round towards the past, which keeps times before 1970
 * correct.
 */
#include "app/models/queue/IsoDateTime.h"

#include <QDateTime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vitrel::app::models {

namespace {

using std::int64_t;

// The longest valid form ("+123456-12-31T23:59:59.123456789…+03:00") is far below this; longer
// texts are refused before they are scanned.
constexpr std::size_t kMaxLength = 64;
// Dates are kept within ±100 000 000 days of 1970-01-01, so microseconds always fit 64 bits.
constexpr int64_t kMaxDays = 100'000'000;
constexpr int64_t kMicrosPerSecond = 1'000'000;
constexpr int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (year 0 = 1 BCE).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, so a leap day falls at the end of the year and month lengths
    // follow one formula. January and February thus belong to the year before.
    y -= m <= 2 ? 1 : 0;
    // Division truncates towards zero, so negative years are shifted first: year -1 gives era -1
    // and year 399 within it.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year: 1 March gives 0, 1 April (153 + 2) / 5 = 31, 1 January 1532 / 5
    // = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01 itself: 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year;
    int month;
    int day;
};

// The inverse of daysFromCivil, with the same eras and the same years starting in March.
Civil civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Leap days are taken out before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399; without the correction it would give 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Month 0 is March here, so 9 becomes December, 10 January and 11 February; the last two
    // belong to the next calendar year.
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool isLeap(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, since it indexes the table.
int daysInMonth(int64_t y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// Rounds down instead of towards zero: one microsecond before 1970 belongs to day -1, not to day
// 0.
int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// QDate counts years without a year 0: 1 BCE is -1 there, 0 here.
int toQtYear(int64_t year) {
    return static_cast<int>(year <= 0 ? year - 1 : year);
}
int64_t fromQtYear(int year) {
    return year < 0 ? int64_t(year) + 1 : year;
}

class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    // Past the end this gives a null character, so callers can look ahead without checking the
    // length.
    char peek(std::size_t ahead = 0) const {
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0';
    }
    bool isDigitAt(std::size_t ahead) const {
        const char c = peek(ahead);
        return c >= '0' && c <= '9';
    }
    bool take(char c) {
        if (peek() != c) return false;
        ++m_pos;
        return true;
    }
    /// Exactly `count` digits.
    std::optional<int> digits(int count) {
        // On failure the digits already read stay consumed; scan() gives up in that case, so
        // nothing is rewound.
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (!isDigitAt(0)) return std::nullopt;
            value = value * 10 + (m_text[m_pos++] - '0');
        }
        return value;
    }
    std::size_t digitRun() const {
        std::size_t n = 0;
        while (isDigitAt(n)) ++n;
        return n;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

struct Fields {
    int64_t year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int64_t micros = 0;
    std::optional<int> offsetSeconds;  // east of UTC; absent for a local time
};

std::optional<Fields> scan(std::string_view text) {
    Scanner in(text);
    Fields f;
    int sign = 1;
    if (in.take('-')) {
        sign = -1;
    } else {
        in.take('+');
    }
    // Either "YYYY-MM-DD" (4 to 6 year digits) or all digits "YYYYMMDD".
    const std::size_t run = in.digitRun();
    const bool dashed = in.peek(run) == '-';
    // Without dashes the last four digits are month and day: "20240501" has a run of 8 and a year
    // of 4 digits. For a run below 4 the subtraction wraps around, which is why the next line
    // tests the run first.
    const std::size_t yearDigits = dashed ? run : run - 4;
    if (run < 4 || yearDigits < 4 || yearDigits > 6) return std::nullopt;
    f.year = sign * static_cast<int64_t>(*in.digits(static_cast<int>(yearDigits)));
    if (dashed) in.take('-');
    const auto month = in.digits(2);
    if (!month || (dashed && !in.take('-'))) return std::nullopt;
    const auto day = in.digits(2);
    if (!day) return std::nullopt;
    f.month = *month;
    f.day = *day;
    // The month is tested before daysInMonth() is called with it.
    if (f.month < 1 || f.month > 12 || f.day < 1 || f.day > daysInMonth(f.year, f.month))
        return std::nullopt;

    if (!in.atEnd()) {
        if (!in.take('T') && !in.take(' ')) return std::nullopt;
        const auto hour = in.digits(2);
        if (!hour) return std::nullopt;
        f.hour = *hour;
        // Minutes, seconds and fraction, each only after the previous one; colons optional.
        auto component = [&](int& out) {
            // A colon is consumed only with two digits behind it. In "10:5" it therefore stays
            // unread, and the check for leftover text at the end refuses the whole.
            if (in.peek() == ':' && in.isDigitAt(1) && in.isDigitAt(2)) {
                in.take(':');
            } else if (!(in.isDigitAt(0) && in.isDigitAt(1))) {
                return false;
            }
            out = *in.digits(2);
            return true;
        };
        // Stopping early is no error: "T10" leaves minutes and seconds at 0. A fraction is looked
        // for only after seconds, so "10:30.5" is refused.
        if (component(f.minute) && component(f.second)) {
            if ((in.peek() == '.' || in.peek() == ',') && in.isDigitAt(1)) {
                in.take(in.peek());
                const std::size_t n = in.digitRun();
                int64_t micros = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    const int digit = in.peek() - '0';
                    in.take(in.peek());
                    // Digits after the sixth are consumed but not counted, so ".123456789" gives
                    // 123456.
                    if (i < 6) micros = micros * 10 + digit;
                }
                // Short fractions are scaled up: ".5" is read as 5 and becomes 500000.
                for (std::size_t i = n; i < 6; ++i) micros *= 10;
                f.micros = micros;
            }
        }
        // 24:00 and a leap second, 60, are refused.
        if (f.hour > 23 || f.minute > 59 || f.second > 59) return std::nullopt;

        const bool spaced = in.peek() == ' ';
        if (spaced) in.take(' ');
        if (in.take('Z') || in.take('z')) {
            f.offsetSeconds = 0;
        } else if (in.peek() == '+' || in.peek() == '-') {
            const int offsetSign = in.peek() == '-' ? -1 : 1;
            in.take(in.peek());
            const auto hours = in.digits(2);
            if (!hours || *hours > 23) return std::nullopt;
            int minutes = 0;
            // "+03" may end here; once anything follows, it must be two minute digits, with or
            // without a colon.
            if (!in.atEnd()) {
                in.take(':');
                const auto m = in.digits(2);
                if (!m || *m > 59) return std::nullopt;
                minutes = *m;
            }
            // The sign covers the minutes too: "-05:30" is -(18000 + 1800) = -19800.
            f.offsetSeconds = offsetSign * (*hours * 3600 + minutes * 60);
        } else if (spaced) {
            // A space after the time is accepted only in front of a zone.
            return std::nullopt;
        }
    }
    if (!in.atEnd()) return std::nullopt;
    return f;
}

}  // namespace

std::optional<IsoDateTime> IsoDateTime::parse(std::string_view text) {
    if (text.size() > kMaxLength) return std::nullopt;
    const auto f = scan(text);
    if (!f) return std::nullopt;
    const int64_t days = daysFromCivil(f->year, f->month, f->day);
    // Six year digits can pass scan() and still be too far away, such as year 300000. At the limit
    // the microseconds reach about 8.64e18, below the 9.22e18 that 64 bits hold.
    if (days < -kMaxDays || days > kMaxDays) return std::nullopt;

    if (f->offsetSeconds) {
        const int64_t wall = days * kMicrosPerDay +
                             (f->hour * 3600 + f->minute * 60 + f->second) * kMicrosPerSecond +
                             f->micros;
        // The offset is subtracted to reach UTC: 13:00 at +03:00 is 10:00.
        return IsoDateTime(Instant(std::chrono::microseconds(wall - int64_t(*f->offsetSeconds) *
                                                                        kMicrosPerSecond)),
                           true);
    }
    const QDateTime local(QDate(toQtYear(f->year), f->month, f->day),
                          QTime(f->hour, f->minute, f->second), Qt::LocalTime);
    if (!local.isValid()) return std::nullopt;
    // QTime resolves only milliseconds, so the fraction is left out of the QDateTime and added
    // here whole.
    const int64_t micros = int64_t(local.toMSecsSinceEpoch()) * 1000 + f->micros;
    return IsoDateTime(Instant(std::chrono::microseconds(micros)), false);
}

std::string IsoDateTime::toIsoString() const {
    const int64_t micros = m_instant.time_since_epoch().count();
    int64_t year = 0;
    int month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int64_t fraction = 0;  // microseconds within the second
    if (m_utc) {
        const int64_t days = floorDiv(micros, kMicrosPerDay);
        const int64_t ofDay = micros - days * kMicrosPerDay;
        const Civil c = civilFromDays(days);
        year = c.year;
        month = c.month;
        day = c.day;
        hour = static_cast<int>(ofDay / (3600 * kMicrosPerSecond));
        minute = static_cast<int>(ofDay / (60 * kMicrosPerSecond) % 60);
        second = static_cast<int>(ofDay / kMicrosPerSecond % 60);
        fraction = ofDay % kMicrosPerSecond;
    } else {
        // Rounding down keeps the fraction from going negative: -1 microsecond is second -1 plus
        // 999999.
        const int64_t seconds = floorDiv(micros, kMicrosPerSecond);
        fraction = micros - seconds * kMicrosPerSecond;
        const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
        year = fromQtYear(local.date().year());
        month = local.date().month();
        day = local.date().day();
        hour = local.time().hour();
        minute = local.time().minute();
        second = local.time().second();
    }
    char yearText[24];
    if (year >= 0 && year <= 9999) {
        std::snprintf(yearText, sizeof yearText, "%04lld", static_cast<long long>(year));
    } else {
        // Year 12345 becomes "+012345" and -5 becomes "-000005", both of which scan() accepts.
        std::snprintf(yearText, sizeof yearText, "%c%06lld", year < 0 ? '-' : '+',
                      static_cast<long long>(std::llabs(year)));
    }
    char text[96];
    std::snprintf(text, sizeof text, "%s-%02d-%02dT%02d:%02d:%02d.%03lld", yearText, month, day,
                  hour, minute, second, static_cast<long long>(fraction / 1000));
    std::string out(text);
    // The milliseconds are already written, so 123456 gives ".123" and then "456", while 120000
    // stays ".120".
    if (fraction % 1000 != 0) {
        std::snprintf(text, sizeof text, "%03lld", static_cast<long long>(fraction % 1000));
        out += text;
    }
    if (m_utc) out += 'Z';
    return out;
}

}  // namespace vitrel::app::models
