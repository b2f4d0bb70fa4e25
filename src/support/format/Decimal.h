#pragma once
// Exact decimal number for money and quantities: an integer coefficient and a base-10 scale,
// value = coefficient / 10^scale. Kept in a canonical form (no trailing zeros after the point),
// so "12.50" and 12.5 are the same value and compare equal.

#include <boost/multiprecision/cpp_int.hpp>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vitrel::support::format {

class Decimal {
public:
    using BigInt = boost::multiprecision::cpp_int;

    /// Longest text parse accepts; longer input is refused before any arithmetic is done.
    static constexpr std::size_t kMaxTextLength = 4096;
    /// Largest number of digits after the point, and largest power of ten, parse accepts.
    static constexpr int kMaxScale = 1000;
    static constexpr int kMaxExponent = 1000;

    /// Zero.
    Decimal() = default;
    Decimal(std::int64_t value);  // NOLINT(google-explicit-constructor): integers are decimals
    Decimal(int value) : Decimal(static_cast<std::int64_t>(value)) {}
    Decimal(std::uint64_t value);
    /// Reals are converted through their text (fromDouble), never silently.
    Decimal(double) = delete;

    /// Exactly the given integer, of any size.
    static Decimal fromInteger(const BigInt& value);
    /// The shortest decimal text that reads back as the same double ("0.1" for 0.1).
    /// Throws JsonFormatError for NaN and infinities.
    static Decimal fromDouble(double value);
    /// Reads "[+|-]digits[.digits][(e|E)[+|-]digits]" (".5" and "5." too). Throws JsonFormatError
    /// on anything else, on text longer than kMaxTextLength and on values beyond the scale and
    /// exponent limits.
    static Decimal parse(std::string_view text);
    /// As parse, but absent instead of throwing.
    static std::optional<Decimal> tryParse(std::string_view text);

    /// Plain text without exponent and without trailing zeros: "12.5", "-0.05", "1500".
    std::string toString() const;
    /// Nearest double (for formatting on screen).
    double toDouble() const;

    const BigInt& coefficient() const { return m_coefficient; }
    int scale() const { return m_scale; }
    bool isZero() const { return m_coefficient.is_zero(); }
    /// -1, 0 or 1.
    int sign() const { return m_coefficient.sign(); }

    Decimal operator-() const;
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    Decimal& operator+=(const Decimal& other) { return *this = *this + other; }
    Decimal& operator-=(const Decimal& other) { return *this = *this - other; }
    Decimal& operator*=(const Decimal& other) { return *this = *this * other; }

    friend bool operator==(const Decimal& a, const Decimal& b) {
        return a.m_scale == b.m_scale && a.m_coefficient == b.m_coefficient;
    }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

private:
    Decimal(BigInt coefficient, int scale);
    void normalize();

    BigInt m_coefficient;
    int m_scale = 0;
};

}  // namespace vitrel::support::format
