/*
 * Turns marked-up text into typed runs and the runs into coloured spans, and separately glues
 * prices in dish names together. Text passes through a fixed chain: hidden sections go first, then
 * promotion codes are split off, then colours; each split touches only runs that are still plain
 * text, so an earlier marker wins over a later one. Promotion names get their white space, line
 * breaks and line limit settled before entering that chain. The helpers work on UTF-8 bytes and
 * keep no state between calls.
 */
#include "app/models/ToolsRichText.h"

#include <QString>
#include <algorithm>

namespace vitrel::app::models {

namespace {

constexpr std::string_view kCode = "!code!";
constexpr std::string_view kHide = "!hide!";
constexpr std::string_view kRuble = "\u20BD";
constexpr std::string_view kNoBreakSpace = "\u00A0";

// Scans left to right and does not look again at text it has just inserted. The searched text must
// not be empty: an empty one would match at the same position forever.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(text, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text, pos, std::string_view::npos);
    return out;
}

/// Length of the line terminator at i ("\n", "\r", U+2028, U+2029), 0 when there is none.
/// A "." in the markup's patterns does not cross these.
std::size_t terminatorAt(std::string_view s, std::size_t i) {
    // The caller must pass an index inside s. In "\r\n" the two characters count as two separate
    // terminators.
    if (s[i] == '\n' || s[i] == '\r') return 1;
    // U+2028 and U+2029 are the bytes E2 80 A8 and E2 80 A9, so two more bytes must exist before
    // they are read.
    if (static_cast<unsigned char>(s[i]) == 0xE2 && i + 2 < s.size() &&
        static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[i + 2]) == 0xA8 ||
         static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
        return 3;
    }
    return 0;
}

/// Length of the white-space character at the start of s (Unicode White_Space and U+FEFF),
/// 0 when s does not start with one.
std::size_t leadingSpaceLength(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // The size tests come before the byte reads they protect, so a character cut off at the end
    // gives 0.
    if (s.empty()) return 0;
    if ((b(0) >= 0x09 && b(0) <= 0x0D) || b(0) == 0x20) return 1;
    if (s.size() >= 2 && b(0) == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
    if (s.size() < 3) return 0;
    // Joins the payload bits of a three-byte UTF-8 character; the next line rejects bytes that do
    // not form one. E2 80 8A gives 0x2000 + 0 + 0x0A = 0x200A, a space of length 3.
    const char32_t c = (char32_t(b(0) & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    if ((b(0) & 0xF0) != 0xE0 || (b(1) & 0xC0) != 0x80 || (b(2) & 0xC0) != 0x80) return 0;
    const bool space = c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
                       c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
    return space ? 3 : 0;
}

char lowerAscii(char c) {
    // Changes ASCII letters only, so the bytes of multi-byte characters stay intact and offsets
    // still fit the original text.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// First occurrence of an ASCII marker at or after pos, letter case ignored.
std::size_t findIgnoringCase(std::string_view text, std::string_view marker, std::size_t pos) {
    // Besides refusing an empty marker, this makes the later read of its first character valid.
    if (marker.empty() || text.size() < marker.size()) return std::string_view::npos;
    const char first = lowerAscii(marker.front());
    for (std::size_t i = pos; i + marker.size() <= text.size(); ++i) {
        if (lowerAscii(text[i]) != first) continue;
        std::size_t k = 1;
        while (k < marker.size() && lowerAscii(text[i + k]) == lowerAscii(marker[k])) ++k;
        if (k == marker.size()) return i;
    }
    return std::string_view::npos;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiSpace(char c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

/// The word before a "/n" names a web address: it holds "://", or a host name (letters,
/// digits or hyphens, a dot, then at least two Latin letters: "site.ru", "www.cafe.com").
bool looksLikeAddress(std::string_view word) {
    if (word.find("://") != std::string_view::npos) return true;
    for (std::size_t dot = word.find('.'); dot != std::string_view::npos;
         dot = word.find('.', dot + 1)) {
        // The dot needs a host character before it and two letters after it: "cafe.com" passes,
        // "1.50" fails on the digits, and "a.b" fails because only one letter follows.
        const bool hostBefore = dot > 0 && (isAsciiLetter(word[dot - 1]) ||
                                            isDigit(word[dot - 1]) || word[dot - 1] == '-');
        if (hostBefore && dot + 2 < word.size() && isAsciiLetter(word[dot + 1]) &&
            isAsciiLetter(word[dot + 2]))
            return true;
    }
    return false;
}

/// A character that carries an address on after "/n" ("site.ru/novinki").
bool continuesAddress(char c) {
    // Accepts ASCII only, so the first byte of a Cyrillic letter ends the address.
    return isAsciiLetter(c) || isDigit(c) ||
           std::string_view("-._~%/?#=&+").find(c) != std::string_view::npos;
}

/// Every "/n" written as a line break, except inside a web address: "site.ru/novinki" keeps its
/// path, while "Скидка/nна всё" and "site.ru/nНовинки" are broken.
std::string slashNToLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass: the word so far is examined only once, whatever the number of "/n" in it (a
    // match of either pattern is at most four characters long, hence the overlap of three).
    std::size_t wordStart = 0;
    // Everything in the current word before checkedTo has already been searched for an address;
    // wordIsAddress keeps a positive answer until the word ends.
    std::size_t checkedTo = 0;
    bool wordIsAddress = false;
    for (std::size_t i = 0; i < text.size();) {
        if (isAsciiSpace(text[i])) {
            out.push_back(text[i]);
            wordStart = checkedTo = ++i;
            wordIsAddress = false;
            continue;
        }
        // At the last character compare sees only one byte, so a final "/" is unequal and is
        // copied as it is.
        if (text.compare(i, 2, "/n") != 0) {
            out.push_back(text[i++]);
            continue;
        }
        if (!wordIsAddress) {
            // Steps back three bytes to catch a pattern lying across the old boundary, but not
            // into the previous word. The test against 3 keeps the unsigned subtraction from
            // wrapping.
            const std::size_t from = std::max(wordStart, checkedTo >= 3 ? checkedTo - 3 : 0);
            wordIsAddress = looksLikeAddress(text.substr(from, i - from));
            checkedTo = i;
        }
        // In "site.ru/novinki" the "o" after "/n" carries the address on, so the path is kept.
        // With "/n" at the very end nothing follows, and it becomes a break.
        const bool insideAddress =
            wordIsAddress && i + 2 < text.size() && continuesAddress(text[i + 2]);
        i += 2;
        if (insideAddress) {
            out.append("/n");
            continue;
        }
        out.push_back('\n');
        // The inserted break ends the word, so what follows is judged afresh.
        wordStart = checkedTo = i;
        wordIsAddress = false;
    }
    return out;
}

// Index just past the digits that begin at i; equal to i when there are none.
std::size_t digitsFrom(std::string_view s, std::size_t i) {
    std::size_t j = i;
    while (j < s.size() && isDigit(s[j])) ++j;
    return j;
}

// Goes through QString because case mapping needs whole characters rather than UTF-8 bytes;
// Cyrillic letters are raised too.
std::string upperCased(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .toUpper()
        .toStdString();
}

}  // namespace

// The order decides precedence when markers are nested, since text already given a colour is not
// split again. The closing "@" keeps "@GENERAL@" from matching inside "@GENERAL_V2@".
const std::vector<std::pair<std::string_view, TextItemType>>& ToolsRichText::colorMarkers() {
    static const std::vector<std::pair<std::string_view, TextItemType>> kMarkers = {
        {"@PLAIN_1@", TextItemType::plain_1},
        {"@PLAIN_2@", TextItemType::plain_2},
        {"@BASIC_1@", TextItemType::basic_1},
        {"@BASIC_2@", TextItemType::basic_2},
        {"@BASIC_3@", TextItemType::basic_3},
        {"@DARK_1@", TextItemType::dark_1},
        {"@DARK_2@", TextItemType::dark_2},
        {"@SUPERDARK@", TextItemType::superdark},
        {"@LIGHT@", TextItemType::light},
        {"@GENERAL@", TextItemType::general},
        {"@GENERAL_V2@", TextItemType::generalV2},
        {"@SECONDARY@", TextItemType::secondary},
        {"@SECONDARY_V2@", TextItemType::secondaryV2},
        {"@TERTIARY@", TextItemType::tertiary},
        {"@GREEN@", TextItemType::green},
        {"@ERROR@", TextItemType::error},
        {"@SUCCESS@", TextItemType::success},
        {"@HINT@", TextItemType::hint},
    };
    return kMarkers;
}

std::vector<TextItem> ToolsRichText::prepareText(std::string_view text) {
    // Line breaks become "\n" first, so a hidden section may span them; the other line
    // terminators still end a section.
    const std::string oneLine = replaceAll(text, "\n", "\\n");
    const std::string_view s = oneLine;
    std::string visible;
    visible.reserve(s.size());
    auto emitSegment = [&](std::string_view segment) {
        const std::size_t first = segment.find(kHide);
        const std::size_t last = segment.rfind(kHide);
        // True for no marker, for a single one, and for two that overlap: in "!hide!hide!" the
        // markers start at 0 and 5, and 5 < 6, so the segment is kept whole.
        if (first == std::string_view::npos || last < first + kHide.size()) {
            visible.append(segment);
            return;
        }
        // Greedy: everything from the first marker to the end of the last one goes.
        visible.append(segment.substr(0, first));
        visible.append(segment.substr(last + kHide.size()));
    };
    std::size_t segmentStart = 0;
    // Only "\r", U+2028 and U+2029 can still be found here, as each "\n" has been replaced above.
    // They are copied through, and a marker on one side does not pair with one on the other.
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t terminator = terminatorAt(s, i);
        if (terminator == 0) {
            ++i;
            continue;
        }
        emitSegment(s.substr(segmentStart, i - segmentStart));
        visible.append(s.substr(i, terminator));
        i += terminator;
        segmentStart = i;
    }
    // The last segment has no terminator behind it, so the loop has not emitted it.
    emitSegment(s.substr(segmentStart));
    // Restores the line breaks. A backslash followed by "n" that was already in the input becomes
    // a break as well.
    return {TextItem(replaceAll(visible, "\\n", "\n"))};
}

void ToolsRichText::splitByMarker(std::vector<TextItem>& runs, std::string_view marker,
                                  TextItemType type) {
    // Built anew rather than spliced in place, so many runs cost linear time.
    std::vector<TextItem> out;
    out.reserve(runs.size());
    std::vector<TextItem> pieces;
    for (TextItem& run : runs) {
        // Runs that already have another kind pass through untouched, which is what gives earlier
        // markers precedence.
        if (run.type() != TextItemType::text) {
            out.push_back(std::move(run));
            continue;
        }
        pieces.clear();
        const std::string_view text = run.text();
        std::size_t start = 0;
        // Counts empty pieces too, so that odd numbers are the ones behind an opening marker.
        // "a!code!X!code!b" gives 0 "a", 1 "X" as the marker's kind and 2 "b". Without a closing
        // marker the styled piece runs to the end of the run.
        std::size_t number = 0;
        while (true) {
            const std::size_t hit = findIgnoringCase(text, marker, start);
            const std::size_t end = hit == std::string_view::npos ? text.size() : hit;
            if (end > start) {
                pieces.emplace_back(std::string(text.substr(start, end - start)),
                                    number % 2 == 1 ? type : TextItemType::text);
            }
            ++number;
            // Tested after the piece is stored, so the tail behind the last marker is not lost.
            if (hit == std::string_view::npos) break;
            start = hit + marker.size();
        }
        // One piece is enough to replace the run when it carries the marker's kind, as with
        // "!code!X!code!".
        const bool split = pieces.size() >= 2 ||
                           (pieces.size() == 1 && pieces.front().type() != TextItemType::text);
        if (split) {
            for (auto& piece : pieces) out.push_back(std::move(piece));
        } else {
            // The view into run ends its use before this move, and the pieces hold copies of their
            // own.
            out.push_back(std::move(run));
        }
    }
    runs = std::move(out);
}

void ToolsRichText::splitByPromocode(std::vector<TextItem>& runs) {
    splitByMarker(runs, kCode, TextItemType::promocode);
}

void ToolsRichText::splitByColors(std::vector<TextItem>& runs) {
    for (const auto& [marker, type] : colorMarkers()) splitByMarker(runs, marker, type);
}

// Codes are split before colours, so a colour marker inside a promotion code stays part of its
// text: "!code!A@GREEN@B!code!" is one promocode run.
std::vector<TextItem> ToolsRichText::splitMarkedText(std::string_view text) {
    std::vector<TextItem> runs = prepareText(text);
    splitByPromocode(runs);
    splitByColors(runs);
    return runs;
}

std::vector<TextItem> ToolsRichText::splitPromotionName(std::string_view name, int lineLimit) {
    // Done before the white space is removed, so that the space behind an empty pair becomes
    // leading: "!code!!code! Sale" ends up as "Sale".
    std::string text = replaceAll(name, "!code!!code!", "");
    std::size_t skip = 0;
    while (const std::size_t n = leadingSpaceLength(std::string_view(text).substr(skip))) skip += n;
    text.erase(0, skip);
    text = replaceAll(text, "\\n", "\n");
    text = slashNToLineBreaks(text);

    // A leading code followed by a space goes on a line of its own: the longest
    // "!code!…!code! " within the first line, the break put after its space.
    if (text.starts_with(kCode)) {
        std::size_t lineEnd = text.size();
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (terminatorAt(text, i) != 0) {
                lineEnd = i;
                break;
            }
        }
        const std::string_view firstLine = std::string_view(text).substr(0, lineEnd);
        const std::string closing = std::string(kCode) + " ";
        const std::size_t hit = firstLine.rfind(closing);
        // The bound rules out the opening marker itself, which rfind reports at 0 for "!code!
        // Sale".
        if (hit != std::string_view::npos && hit >= kCode.size()) {
            // For "!code!SALE10!code! Pizza" the closing marker is at 12 and the break goes in at
            // 12 + 7 = 19, just before "Pizza". The insertion may move the text's storage, so
            // firstLine must not be used after it.
            text.insert(hit + closing.size(), "\n");
        }
    }

    // Runs after all breaks are in place, so the line made for a leading code counts towards the
    // limit.
    if (lineLimit > 0) {
        std::size_t pos = 0;
        for (int line = 0; line < lineLimit; ++line) {
            pos = text.find('\n', pos);
            if (pos == std::string::npos) break;
            // Steps past each break but the last, leaving pos on the break to cut at. With a limit
            // of 2, "a\nb\nc" stops at 3 and becomes "a\nb"; text with fewer breaks is left whole.
            if (line + 1 < lineLimit) ++pos;
        }
        if (pos != std::string::npos) text.erase(pos);
    }
    return splitMarkedText(text);
}

std::vector<TextSpan> ToolsRichText::buildSpans(const std::vector<TextItem>& runs,
                                                std::optional<std::uint32_t> baseColor,
                                                bool upperCase, const ColorSwitch& colorSwitch) {
    const std::uint32_t base = baseColor.value_or(0xFFFFFFFFu);
    std::optional<std::uint32_t> general;
    // Asks for the general colour on first need and keeps it, so colorSwitch is called at most
    // once and not at all when no run needs it. An empty colorSwitch falls back to the base
    // colour.
    const auto generalColor = [&] {
        if (!general) {
            general = colorSwitch ? colorSwitch("colorGeneralFF1E1E", "colorGeneralD1B155",
                                                "colorGeneralFF6060")
                                  : base;
        }
        return *general;
    };
    std::vector<TextSpan> spans;
    spans.reserve(runs.size());
    for (const TextItem& run : runs) {
        TextSpan span;
        // Only the shown text is upper-cased; the link below is taken from args unchanged.
        span.text = upperCase ? upperCased(run.text()) : run.text();
        span.type = run.type();
        span.color = base;
        switch (run.type()) {
            case TextItemType::promocode:
            case TextItemType::accent:
                span.color = generalColor();
                break;
            case TextItemType::url:
                span.color = generalColor();
                span.link = run.args();
                span.pointingCursor = true;
                break;
            case TextItemType::email:
                span.color = generalColor();
                span.link = "mailto:" + run.args();
                span.pointingCursor = true;
                break;
            // Colour kinds keep the base colour for their characters; the kind itself is handed on
            // in span.type.
            default:
                break;
        }
        spans.push_back(std::move(span));
    }
    return spans;
}

std::string ToolsRichText::prepareDishName(std::string_view text) {
    const std::string ruble = " " + std::string(kRuble);
    // First "<digits> <digits> ₽", then "<digits> ₽"; both scans are linear, each digit run is
    // looked at a bounded number of times.
    std::string twoGroups;
    twoGroups.reserve(text.size());
    // Marks the start of the input not yet written out; plain stretches are copied in one piece
    // when a price or the end is reached.
    std::size_t copied = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (!isDigit(text[i])) {
            ++i;
            continue;
        }
        const std::size_t a = digitsFrom(text, i);
        if (a < text.size() && text[a] == ' ') {
            const std::size_t b = digitsFrom(text, a + 1);
            // The second group must hold at least one digit. In "1 200 ₽" the first group ends at
            // 1, the second spans 2 to 5, and the ruble sign follows its space.
            if (b > a + 1 && text.substr(b).starts_with(ruble)) {
                twoGroups.append(text.substr(copied, i - copied));
                twoGroups.append(text.substr(i, a - i)).append(kNoBreakSpace);
                twoGroups.append(text.substr(a + 1, b - a - 1))
                    .append(kNoBreakSpace)
                    .append(kRuble);
                i = copied = b + ruble.size();
                continue;
            }
        }
        // Moves past the first group only, so the next one can start a price itself: in "2 1 200
        // ₽" the try at "2" fails and the one at "1" succeeds.
        i = a;
    }
    twoGroups.append(text.substr(copied));

    // Handles single groups such as "90 ₽". Prices joined by the first pass have no ordinary space
    // before the sign any more, so they do not match again.
    const std::string_view s = twoGroups;
    std::string out;
    out.reserve(s.size());
    copied = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (!isDigit(s[i])) {
            ++i;
            continue;
        }
        const std::size_t a = digitsFrom(s, i);
        if (s.substr(a).starts_with(ruble)) {
            // The digits are copied along with the text before them; only the space is exchanged.
            out.append(s.substr(copied, a - copied)).append(kNoBreakSpace).append(kRuble);
            i = copied = a + ruble.size();
            continue;
        }
        i = a;
    }
    out.append(s.substr(copied));
    return out;
}

}  // namespace vitrel::app::models
