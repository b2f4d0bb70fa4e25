#pragma once
// Strict RFC 8259 lexer shared by the JSON readers of this folder (JsonParser builds a Json tree
// from its events, JsonTape a flat node list). Not for use elsewhere: read JSON through those.
//
// Iterative (no recursion), nesting limited, UTF-8 validated, errors thrown as JsonFormatError
// with the byte offset. Events go to a Sink with these members:
//   null(), boolean(bool), integer(int64_t, text), unsignedInteger(uint64_t, text), real(text),
//   string(view, fromSource), key(view, fromSource), openObject(), openArray(), close()
// Integers beyond 64 bits arrive as real(). A string view is valid until the next event;
// fromSource tells that it points into the input text itself (no escapes were decoded).

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "support/format/Json.h"

namespace vitrel::support::format {

/// The double of a JSON real that the lexer accepted (too small for a double gives zero).
inline double jsonRealValue(std::string_view text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) return text.front() == '-' ? -0.0 : 0.0;
    return value;
}

/// True when the accepted JSON number text is too large for a double (not when it is merely too
/// small: that reads as zero).
inline bool jsonRealTooLarge(std::string_view text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc::result_out_of_range) return false;
    // Decimal exponent of the first significant digit, as the lexer computes it.
    std::size_t i = 0;
    const auto digit = [&](std::size_t at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '9';
    };
    if (i < text.size() && text[i] == '-') ++i;
    const std::size_t intStart = i;
    while (digit(i)) ++i;
    const long intDigits = static_cast<long>(i - intStart);
    long leadingFractionZeros = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] == '0') {
            ++leadingFractionZeros;
            ++i;
        }
        while (digit(i)) ++i;
    }
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        while (digit(i)) {
            if (exponent < 100000000) exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (negative) exponent = -exponent;
    }
    const bool intIsZero = intDigits == 1 && text[intStart] == '0';
    const long magnitude =
        intIsZero ? exponent - leadingFractionZeros - 1 : exponent + intDigits - 1;
    return magnitude >= 308;
}

template <class Sink>
class JsonLexer {
public:
    JsonLexer(std::string_view text, std::size_t maxDepth, Sink& sink)
        : m_begin(reinterpret_cast<const unsigned char*>(text.data())),
          m_p(m_begin),
          m_end(m_begin + text.size()),
          m_maxDepth(maxDepth),
          m_sink(sink) {}

    void run() {
        bool wantValue = true;
        while (true) {
            if (wantValue) {
                wantValue = readValue();
                continue;
            }
            skipSpace();
            if (m_objects.empty()) break;
            const bool inObject = m_objects.back();
            if (m_p == m_end) fail("unexpected end of input");
            if (*m_p == ',') {
                ++m_p;
                if (inObject) readKey();
                wantValue = true;
            } else if (*m_p == static_cast<unsigned char>(inObject ? '}' : ']')) {
                ++m_p;
                close();
            } else {
                fail(inObject ? "expected ',' or '}'" : "expected ',' or ']'");
            }
        }
        if (m_p != m_end) fail("unexpected text after the document");
    }

private:
    [[noreturn]] void fail(const char* what) const {
        // Line and column (in bytes, from 1) for people who fix the file by hand.
        std::size_t line = 1;
        const unsigned char* lineStart = m_begin;
        for (const unsigned char* p = m_begin; p < m_p && p < m_end; ++p) {
            if (*p == '\n') {
                ++line;
                lineStart = p + 1;
            }
        }
        throw JsonFormatError("JSON syntax error at line " + std::to_string(line) + ", column " +
                              std::to_string(m_p - lineStart + 1) + " (byte " +
                              std::to_string(m_p - m_begin) + "): " + what);
    }

    static bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

    void skipSpace() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t')) ++m_p;
    }

    /// Reads one value or opens a container; true when a value is still wanted (a non-empty
    /// container was opened).
    bool readValue() {
        skipSpace();
        if (m_p == m_end) fail("unexpected end of input");
        switch (*m_p) {
            case '{':
                ++m_p;
                open(true);
                skipSpace();
                if (m_p < m_end && *m_p == '}') {
                    ++m_p;
                    close();
                    return false;
                }
                readKey();
                return true;
            case '[':
                ++m_p;
                open(false);
                skipSpace();
                if (m_p < m_end && *m_p == ']') {
                    ++m_p;
                    close();
                    return false;
                }
                return true;
            case '"': {
                bool fromSource = false;
                const std::string_view s = readString(fromSource);
                m_sink.string(s, fromSource);
                return false;
            }
            case 't':
                literal("true");
                m_sink.boolean(true);
                return false;
            case 'f':
                literal("false");
                m_sink.boolean(false);
                return false;
            case 'n':
                literal("null");
                m_sink.null();
                return false;
            default:
                if (*m_p == '-' || isDigit(*m_p)) {
                    readNumber();
                    return false;
                }
                fail("unexpected character");
        }
    }

    void literal(std::string_view word) {
        if (static_cast<std::size_t>(m_end - m_p) < word.size() ||
            std::memcmp(m_p, word.data(), word.size()) != 0) {
            fail("invalid literal");
        }
        m_p += word.size();
    }

    void readKey() {
        skipSpace();
        if (m_p == m_end || *m_p != '"') fail("expected a key");
        bool fromSource = false;
        const std::string_view k = readString(fromSource);
        m_sink.key(k, fromSource);
        skipSpace();
        if (m_p == m_end || *m_p != ':') fail("expected ':'");
        ++m_p;
    }

    void open(bool isObject) {
        if (m_objects.size() >= m_maxDepth) {
            throw JsonFormatError("JSON nested deeper than " + std::to_string(m_maxDepth) +
                                  " levels");
        }
        m_objects.push_back(isObject);
        if (isObject) {
            m_sink.openObject();
        } else {
            m_sink.openArray();
        }
    }

    void close() {
        m_objects.pop_back();
        m_sink.close();
    }

    /// Skips eight bytes at a time while none of them is a quote, a backslash, a control
    /// character or a non-ASCII byte.
    void skipPlainAscii() {
        constexpr std::uint64_t ones = 0x0101010101010101ull;
        constexpr std::uint64_t highs = 0x8080808080808080ull;
        while (m_end - m_p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, m_p, 8);
            const std::uint64_t quote = w ^ (ones * '"');
            const std::uint64_t backslash = w ^ (ones * '\\');
            // A byte is zero in v exactly when (v - 1) borrows into its high bit while v's was 0.
            const std::uint64_t special = ((quote - ones) & ~quote) |
                                          ((backslash - ones) & ~backslash) |
                                          ((w - ones * 0x20) & ~w) | w;
            if (special & highs) return;
            m_p += 8;
        }
    }

    /// Length of the valid UTF-8 sequence (RFC 3629: no overlongs, no surrogates, at most
    /// U+10FFFF) starting with a byte >= 0x80 at m_p, or 0.
    std::size_t utf8SequenceLength() const {
        const unsigned char* p = m_p;
        const auto in = [&](std::size_t i, unsigned char lo, unsigned char hi) {
            return p + i < m_end && p[i] >= lo && p[i] <= hi;
        };
        const unsigned char c = p[0];
        if (c >= 0xC2 && c <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
        if (c == 0xE0) return in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
        }
        if (c == 0xED) return in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
        if (c == 0xF0) return in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        if (c >= 0xF1 && c <= 0xF3) {
            return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        }
        if (c == 0xF4) return in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        return 0;
    }

    /// The string's characters: a view into the input when it holds no escape, else into a
    /// buffer of the lexer (valid until the next string).
    std::string_view readString(bool& fromSource) {
        ++m_p;  // opening quote
        const unsigned char* start = m_p;
        bool escaped = false;
        m_buffer.clear();
        while (true) {
            const unsigned char* run = m_p;
            while (m_p < m_end) {
                skipPlainAscii();
                if (m_p == m_end) break;
                const unsigned char c = *m_p;
                if (c < 0x80) {
                    if (c == '"' || c == '\\' || c < 0x20) break;
                    ++m_p;
                } else if (c >= 0xC2 && c <= 0xDF && m_p + 1 < m_end && (m_p[1] & 0xC0) == 0x80) {
                    m_p += 2;  // two-byte sequence (Cyrillic and most of Latin/Greek)
                } else {
                    const std::size_t n = utf8SequenceLength();
                    if (n == 0) fail("invalid UTF-8 in a string");
                    m_p += n;
                }
            }
            if (m_p == m_end) fail("unterminated string");
            if (escaped) m_buffer.append(reinterpret_cast<const char*>(run), m_p - run);
            if (*m_p == '"') {
                ++m_p;
                fromSource = !escaped;
                if (escaped) return m_buffer;
                return {reinterpret_cast<const char*>(start),
                        static_cast<std::size_t>(m_p - 1 - start)};
            }
            if (*m_p != '\\') fail("control character in a string");
            if (!escaped) {
                m_buffer.assign(reinterpret_cast<const char*>(start), m_p - start);
                escaped = true;
            }
            readEscape();
        }
    }

    void readEscape() {
        ++m_p;
        if (m_p == m_end) fail("unterminated string");
        switch (*m_p++) {
            case '"':
                m_buffer.push_back('"');
                return;
            case '\\':
                m_buffer.push_back('\\');
                return;
            case '/':
                m_buffer.push_back('/');
                return;
            case 'b':
                m_buffer.push_back('\b');
                return;
            case 'f':
                m_buffer.push_back('\f');
                return;
            case 'n':
                m_buffer.push_back('\n');
                return;
            case 'r':
                m_buffer.push_back('\r');
                return;
            case 't':
                m_buffer.push_back('\t');
                return;
            case 'u':
                break;
            default:
                --m_p;
                fail("invalid escape");
        }
        char32_t cp = readHex4();
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u') fail("unpaired surrogate");
            m_p += 2;
            const char32_t low = readHex4();
            if (low < 0xDC00 || low > 0xDFFF) fail("unpaired surrogate");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            fail("unpaired surrogate");
        }
        appendUtf8(cp);
    }

    char32_t readHex4() {
        if (m_end - m_p < 4) fail("invalid \\u escape");
        char32_t cp = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = *m_p;
            int d;
            if (c >= '0' && c <= '9') {
                d = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                d = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                d = c - 'A' + 10;
            } else {
                fail("invalid \\u escape");
            }
            cp = (cp << 4) | static_cast<char32_t>(d);
            ++m_p;
        }
        return cp;
    }

    void appendUtf8(char32_t cp) {
        std::string& out = m_buffer;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    void readNumber() {
        const unsigned char* start = m_p;
        const bool negative = *m_p == '-';
        if (negative) ++m_p;
        if (m_p == m_end) fail("invalid number");
        const unsigned char* intStart = m_p;
        if (*m_p == '0') {
            ++m_p;
        } else if (isDigit(*m_p)) {
            while (m_p < m_end && isDigit(*m_p)) ++m_p;
        } else {
            fail("invalid number");
        }
        const unsigned char* intEnd = m_p;
        bool isReal = false;
        long leadingFractionZeros = 0;
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            if (m_p == m_end || !isDigit(*m_p)) fail("invalid number");
            const unsigned char* fractionStart = m_p;
            while (m_p < m_end && isDigit(*m_p)) ++m_p;
            while (fractionStart + leadingFractionZeros < m_p &&
                   fractionStart[leadingFractionZeros] == '0') {
                ++leadingFractionZeros;
            }
            isReal = true;
        }
        long exponent = 0;
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            bool expNegative = false;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-')) expNegative = *m_p++ == '-';
            if (m_p == m_end || !isDigit(*m_p)) fail("invalid number");
            while (m_p < m_end && isDigit(*m_p)) {
                if (exponent < 100000000) exponent = exponent * 10 + (*m_p - '0');
                ++m_p;
            }
            if (expNegative) exponent = -exponent;
            isReal = true;
        }
        const std::string_view text(reinterpret_cast<const char*>(start),
                                    static_cast<std::size_t>(m_p - start));

        if (!isReal) {
            std::uint64_t value = 0;
            bool overflow = false;
            for (const unsigned char* d = intStart; d < intEnd; ++d) {
                const auto digit = static_cast<std::uint64_t>(*d - '0');
                if (value > (UINT64_MAX - digit) / 10) {
                    overflow = true;
                    break;
                }
                value = value * 10 + digit;
            }
            if (!overflow) {
                // As nlohmann reads them: non-negative integers unsigned, negative ones signed.
                if (!negative) {
                    m_sink.unsignedInteger(value, text);
                    return;
                }
                if (value <= std::uint64_t{1} << 63) {
                    m_sink.integer(static_cast<std::int64_t>(0 - value), text);
                    return;
                }
            }
        }

        // Decimal exponent of the first significant digit; a double ends near 1.8e308.
        const bool intIsZero = intEnd - intStart == 1 && *intStart == '0';
        const long magnitude =
            intIsZero ? exponent - leadingFractionZeros - 1 : exponent + (intEnd - intStart) - 1;
        if (magnitude >= 308) {
            double value = 0;
            const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
            if (result.ec == std::errc::result_out_of_range) {
                // A sink that keeps number texts decides when the number is read; others refuse
                // it here.
                if constexpr (requires(Sink & sink) { sink.realBeyondDouble(text); }) {
                    m_sink.realBeyondDouble(text);
                    return;
                } else {
                    fail("number too large");
                }
            }
        }
        m_sink.real(text);
    }

    const unsigned char* m_begin;
    const unsigned char* m_p;
    const unsigned char* m_end;
    std::size_t m_maxDepth;
    Sink& m_sink;
    std::vector<bool> m_objects;  // per open container: is it an object
    std::string m_buffer;
};

}  // namespace vitrel::support::format
