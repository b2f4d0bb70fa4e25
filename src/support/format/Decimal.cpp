#include "support/format/Decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "support/format/Json.h"

namespace vitrel::support::format {

namespace {

using BigInt = Decimal::BigInt;

/// value × 10^exponent (exponent >= 0).
BigInt scaledUp(const BigInt& value, int exponent) {
    // Holds 10^0 to 10^38, built once on first use, so common scale differences cost one
    // multiplication.
    static const auto table = [] {
        std::array<BigInt, 39> powers;
        BigInt p = 1;
        for (auto& entry : powers) {
            entry = p;
            p *= 10;
        }
        return powers;
    }();
    // A negative exponent would turn into a huge index here and then a huge power below, so
    // callers must pass the larger scale minus the smaller.
    if (static_cast<std::size_t>(exponent) < table.size()) {
        return value * table[static_cast<std::size_t>(exponent)];
    }
    return value * boost::multiprecision::pow(BigInt(10), static_cast<unsigned>(exponent));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

[[noreturn]] void malformed(std::string_view text, std::string_view why) {
    // Error text quotes at most 40 bytes of the input, so a long malformed number cannot flood a
    // message.
    constexpr std::size_t kShown = 40;
    std::string shown(text.substr(0, kShown));
    if (text.size() > kShown) shown += "…";
    throw JsonFormatError("malformed decimal \"" + shown + "\": " + std::string(why));
}

/// Coefficient from a run of decimal digits (at most kMaxTextLength of them).
BigInt digitsToInteger(std::string_view digits) {
    // Up to 18 digits fit in an int64 without any big-number work.
    if (digits.size() <= 18) {
        // The largest 18-digit value, 10^18 - 1, is below 2^63, whereas 19 digits may not fit.
        std::int64_t v = 0;
        for (char c : digits) v = v * 10 + (c - '0');
        return BigInt(v);
    }
    BigInt v = 0;
    std::size_t i = 0;
    // The odd-sized group is taken first so that each later group has exactly 18 digits and the
    // multiplier stays 10^18. For 20 digits, head is 2: the first 2 digits are read, then
    // multiplied by 10^18 and the other 18 added.
    const std::size_t head = digits.size() % 18;
    auto chunk = [&](std::size_t n) {
        std::int64_t part = 0;
        for (std::size_t k = 0; k < n; ++k) part = part * 10 + (digits[i + k] - '0');
        i += n;
        return part;
    };
    if (head != 0) v = chunk(head);
    while (i < digits.size()) {
        v *= std::int64_t{1'000'000'000'000'000'000};
        v += chunk(18);
    }
    return v;
}

}  // namespace

Decimal::Decimal(std::int64_t value) : m_coefficient(value) {}

Decimal::Decimal(std::uint64_t value) : m_coefficient(value) {}

Decimal::Decimal(BigInt coefficient, int scale)
    : m_coefficient(std::move(coefficient)), m_scale(scale) {
    // Callers may pass trailing zeros: coefficient 1250 with scale 2 becomes 125 with scale 1.
    normalize();
}

void Decimal::normalize() {
    if (m_coefficient.is_zero()) {
        // Zero has a single form, scale 0; otherwise 0.00 and 0 would compare unequal.
        m_scale = 0;
        return;
    }
    // Stops at scale 0, so the zeros of an integer such as 1500 stay in the coefficient and the
    // scale never becomes negative.
    while (m_scale > 0) {
        BigInt q, r;
        divide_qr(m_coefficient, BigInt(10), q, r);
        if (!r.is_zero()) break;
        m_coefficient = std::move(q);
        --m_scale;
    }
}

Decimal Decimal::fromInteger(const BigInt& value) {
    return Decimal(value, 0);
}

Decimal Decimal::fromDouble(double value) {
    if (!std::isfinite(value)) throw JsonFormatError("not a finite number");
    char buffer[64];
    // to_chars without a format gives the shortest round-trip text, which may use an exponent such
    // as "1e+23"; parse accepts that form.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return parse(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

std::optional<Decimal> Decimal::tryParse(std::string_view text) {
    try {
        return parse(text);
    } catch (const JsonFormatError&) {
        return std::nullopt;
    }
}

Decimal Decimal::parse(std::string_view text) {
    if (text.size() > kMaxTextLength) malformed(text, "too long");
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t intStart = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    std::string_view intDigits = text.substr(intStart, i - intStart);
    std::string_view fracDigits;
    if (i < text.size() && text[i] == '.') {
        const std::size_t fracStart = ++i;
        while (i < text.size() && isDigit(text[i])) ++i;
        fracDigits = text.substr(fracStart, i - fracStart);
    }
    // Refuses "", "-" and "." while ".5" and "5." pass, since one side of the point is enough.
    if (intDigits.empty() && fracDigits.empty()) malformed(text, "no digits");
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        const std::size_t expStart = i;
        while (i < text.size() && isDigit(text[i])) {
            // Saturate: anything this large is out of range anyway (unless the value is zero).
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (i == expStart) malformed(text, "no exponent digits");
        if (expNegative) exponent = -exponent;
    }
    // The whole text must be consumed, so surrounding spaces, a second point or a unit suffix are
    // errors.
    if (i != text.size()) malformed(text, "unexpected character");

    // Drop leading zeros of the integer part and trailing zeros of the fraction: they change
    // neither the value nor the canonical form.
    while (!intDigits.empty() && intDigits.front() == '0') intDigits.remove_prefix(1);
    while (!fracDigits.empty() && fracDigits.back() == '0') fracDigits.remove_suffix(1);

    std::string digits;
    std::string_view all;
    if (fracDigits.empty()) {
        all = intDigits;
    } else if (intDigits.empty()) {
        all = fracDigits;
    } else {
        digits.reserve(intDigits.size() + fracDigits.size());
        digits.append(intDigits).append(fracDigits);
        all = digits;
    }
    while (!all.empty() && all.front() == '0') all.remove_prefix(1);
    // Zero returns before the limits are checked, so "0e999999" is accepted, and "-0" loses its
    // sign.
    if (all.empty()) return Decimal();

    // The exponent moves the point: "1.25e1" has 2 fraction digits and exponent 1, giving scale 1
    // and coefficient 125, which is 12.5. Trailing fraction zeros are already gone, so they do not
    // count towards the limit.
    const std::int64_t scale = static_cast<std::int64_t>(fracDigits.size()) - exponent;
    if (scale > kMaxScale) malformed(text, "too many decimal places");
    if (scale < -kMaxExponent) malformed(text, "exponent too large");

    BigInt coefficient = digitsToInteger(all);
    if (negative) coefficient = -coefficient;
    // A negative scale is not representable, so the power of ten goes into the coefficient: "12e3"
    // has scale -3 and becomes 12000 with scale 0.
    if (scale < 0) {
        return Decimal(scaledUp(coefficient, static_cast<int>(-scale)), 0);
    }
    return Decimal(std::move(coefficient), static_cast<int>(scale));
}

std::string Decimal::toString() const {
    std::string digits = BigInt(boost::multiprecision::abs(m_coefficient)).str();
    std::string out;
    if (m_coefficient.sign() < 0) out.push_back('-');
    if (m_scale == 0) return out + digits;
    const auto scale = static_cast<std::size_t>(m_scale);
    // Too few digits to reach past the point, so zeros fill the gap: coefficient 5 with scale 2
    // gives "0." + "0" + "5".
    if (digits.size() <= scale) {
        out += "0.";
        out.append(scale - digits.size(), '0');
        out += digits;
    } else {
        out.append(digits, 0, digits.size() - scale);
        out.push_back('.');
        out.append(digits, digits.size() - scale, std::string::npos);
    }
    return out;
}

double Decimal::toDouble() const {
    // The range is tested on the big integer first, so the conversion to int64 below cannot
    // overflow.
    if (m_scale == 0 && m_coefficient >= std::numeric_limits<std::int64_t>::min() / 2 &&
        m_coefficient <= std::numeric_limits<std::int64_t>::max() / 2) {
        const auto v = m_coefficient.convert_to<std::int64_t>();
        // Exact when it fits the 53-bit mantissa; otherwise fall through to correct rounding.
        if (v > -(std::int64_t{1} << 53) && v < (std::int64_t{1} << 53))
            return static_cast<double>(v);
    }
    const std::string text = toString();
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars leaves value untouched when out of range, so the result is chosen from the text:
    // canonical text begins with "0.", after any minus sign, only when the magnitude is below one.
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the range of double: overflow goes to infinity, underflow to zero.
        const bool small = text.find("0.") == (sign() < 0 ? 1 : 0);
        if (small) return sign() < 0 ? -0.0 : 0.0;
        return sign() < 0 ? -std::numeric_limits<double>::infinity()
                          : std::numeric_limits<double>::infinity();
    }
    return value;
}

Decimal Decimal::operator-() const {
    Decimal r = *this;
    // Changing the sign keeps the form canonical, so normalize is not needed.
    r.m_coefficient = -r.m_coefficient;
    return r;
}

// For 12.5 + 0.25 the first coefficient 125 is scaled to 1250, and 1250 + 25 gives 1275 with scale
// 2. The sum may gain trailing zeros, as in 0.5 + 0.5, which the constructor strips.
Decimal operator+(const Decimal& a, const Decimal& b) {
    if (a.m_scale == b.m_scale) return Decimal(a.m_coefficient + b.m_coefficient, a.m_scale);
    if (a.m_scale > b.m_scale) {
        return Decimal(a.m_coefficient + scaledUp(b.m_coefficient, a.m_scale - b.m_scale),
                       a.m_scale);
    }
    return Decimal(scaledUp(a.m_coefficient, b.m_scale - a.m_scale) + b.m_coefficient, b.m_scale);
}

Decimal operator-(const Decimal& a, const Decimal& b) {
    return a + (-b);
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    // Scales add: 0.5 * 0.4 is 20 with scale 2, normalized to 0.2. The kMaxScale limit is applied
    // by parse, not here.
    return Decimal(a.m_coefficient * b.m_coefficient, a.m_scale + b.m_scale);
}

// Compares exactly, without rounding, and agrees with operator== because equal values share one
// canonical form.
std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    const auto cmp = [](const BigInt& x, const BigInt& y) {
        const int c = x.compare(y);
        return c < 0 ? std::strong_ordering::less
                     : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
    };
    if (a.m_scale == b.m_scale) return cmp(a.m_coefficient, b.m_coefficient);
    if (a.m_scale > b.m_scale) {
        return cmp(a.m_coefficient, scaledUp(b.m_coefficient, a.m_scale - b.m_scale));
    }
    return cmp(scaledUp(a.m_coefficient, b.m_scale - a.m_scale), b.m_coefficient);
}

}  // namespace vitrel::support::format
