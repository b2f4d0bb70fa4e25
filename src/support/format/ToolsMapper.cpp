/*
 * Formats prices as text and reads colours and loosely written numbers. Price formatting is a
 * chain: a double becomes a Decimal, is cut to two decimals, then grouped by thousands, and the
 * optional form finally drops zero decimals. The later steps rely on the cut always leaving a dot
 * followed by two digits.
 */
#include "support/format/ToolsMapper.h"

#include <charconv>
#include <cmath>

#include "support/format/Decimal.h"
#include "support/format/JsonRead.h"

namespace vitrel::support::format {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// A real from the whole text ("+" allowed in front), or absent.
std::optional<double> parseReal(std::string_view text) {
    // std::from_chars refuses a leading plus, so it is removed here; the second sign test keeps
    // "+-5" from then passing as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Checked before the range error, so trailing characters are refused even after a number that
    // is too large, as in "1e999x".
    if (result.ptr != text.data() + text.size()) return std::nullopt;
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the range of double: infinity or zero with the sign, as strtod would give.
        const auto exact = Decimal::tryParse(text);
        if (!exact) return std::nullopt;
        return exact->toDouble();
    }
    if (result.ec != std::errc()) return std::nullopt;
    return value;
}

}  // namespace

namespace {

/// The exact decimal cut (not rounded) to two decimals, always written with two decimals and
/// without grouping: 0.999 → "0.99", 299.9 → "299.90", -0.001 → "0.00".
std::string cutToTwo(const Decimal& number) {
    std::string text = number.toString();
    auto dot = text.find('.');
    if (dot == std::string::npos) {
        text += ".00";
    } else if (text.size() - dot - 1 == 1) {
        text += '0';
    } else {
        // Keeps the dot and two digits: in "1234.567" the dot is at 4, so the text is cut to 7
        // characters, "1234.56".
        text.resize(dot + 3);
    }
    if (text == "-0.00") text = "0.00";
    return text;
}

/// A real taken at its shortest decimal text (0.29 is 0.29, not 0.28999…); NaN and infinities
/// count as zero.
Decimal decimalOf(double number) {
    if (!std::isfinite(number)) return Decimal();
    return Decimal::fromDouble(number);
}

std::string grouped(const std::string& text) {
    const auto dot = text.find('.');
    std::string_view whole = std::string_view(text).substr(0, dot);
    std::string out;
    // The sign is set aside first; counted as a digit, it would turn "-123" into "- 123".
    if (!whole.empty() && whole.front() == '-') {
        out.push_back('-');
        whole.remove_prefix(1);
    }
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A space goes wherever a multiple of three digits remains: "1234567" has 6 left at index
        // 1 and 3 left at index 4, giving "1 234 567".
        if (i > 0 && (whole.size() - i) % 3 == 0) out.push_back(' ');
        out.push_back(whole[i]);
    }
    // Needs a dot in the text: append throws when the start position is npos.
    out.append(text, dot, std::string::npos);
    return out;
}

std::string withoutZeroDecimals(const std::string& text) {
    const auto dot = text.find('.');
    // Only an exact "00" is dropped: "12 345.00" becomes "12 345", while "12.50" keeps its last
    // zero.
    if (std::string_view(text).substr(dot + 1) == "00") return text.substr(0, dot);
    return text;
}

}  // namespace

std::string ToolsMapper::twoAfterDot(double number) {
    return cutToTwo(decimalOf(number));
}

std::string ToolsMapper::roundPrice_twoAfterDot(double number) {
    // Despite the name nothing is rounded: 1999.999 gives "1 999.99".
    return grouped(twoAfterDot(number));
}

std::string ToolsMapper::roundPrice_twoAfterDot(const Decimal& number) {
    return grouped(cutToTwo(number));
}

std::string ToolsMapper::roundPrice_optionalDot(double number) {
    // The cut comes before the zero test, so 5.009 gives "5".
    return withoutZeroDecimals(roundPrice_twoAfterDot(number));
}

std::string ToolsMapper::roundPrice_optionalDot(const Decimal& number) {
    return withoutZeroDecimals(roundPrice_twoAfterDot(number));
}

std::uint32_t ToolsMapper::asColor(std::string_view text) {
    const std::string_view digits = text.starts_with('#') ? text.substr(1) : text;
    // Checked before the length, so a bad character is reported as a format error whatever the
    // digit count, and the conversion below never meets -1.
    for (char c : digits) {
        if (hexDigit(c) < 0)
            throw JsonFormatError("not a colour: \"" + std::string(text.substr(0, 20)) + "\"");
    }
    std::string full;
    switch (digits.size()) {
        case 3:  // RGB
            // Each digit is doubled behind an opaque alpha: "#f80" becomes "ffff8800".
            full = std::string("ff") + digits[0] + digits[0] + digits[1] + digits[1] + digits[2] +
                   digits[2];
            break;
        case 4:  // RGBA as CSS writes it: the alpha digit comes last
            // The alpha moves to the front: "#f808" becomes "88ff8800".
            full = std::string() + digits[3] + digits[3] + digits[0] + digits[0] + digits[1] +
                   digits[1] + digits[2] + digits[2];
            break;
        case 6:
            full = "ff" + std::string(digits);
            break;
        case 8:
            // Taken in the order written, so the first pair ends up in the highest byte, where the
            // other cases put alpha.
            full = std::string(digits);
            break;
        default:
            throw ColorLengthError("a colour has 3, 4, 6 or 8 hexadecimal digits, not " +
                                   std::to_string(digits.size()) + ": \"" +
                                   std::string(text.substr(0, 20)) + "\"");
    }
    std::uint32_t value = 0;
    // Eight digits of four bits fill the 32-bit result exactly.
    for (char c : full) value = (value << 4) | static_cast<std::uint32_t>(hexDigit(c));
    return value;
}

std::optional<double> ToolsMapper::asDoubleNullable(const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (isJsonNumber(value)) return realValue(value);  // ExactNumber values too
    // Other kinds go through their JSON text, so true or an array fails to parse and gives an
    // absent value.
    std::string text = value.is_string() ? value.get_ref<const std::string&>() : dumpJson(value);
    // Removes grouping as well, so "12 345.50" reads as 12345.5.
    std::erase(text, ' ');
    return parseReal(text);
}

}  // namespace vitrel::support::format
