#pragma once
// Rich-text markup of texts from the POS side and the brand: "@GENERAL@"-style colour marker
// pairs, "!code!" pairs around a promotion code and "!hide!" sections. Turns such text into
// TextItem runs, and runs into spans for drawing. Pure functions; no UI types.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/models/TextItem.h"

namespace vitrel::app::models {

/// One piece of text ready to draw in the base text style.
struct TextSpan {
    std::string text;
    /// The run's kind: colour kinds are painted as a highlight behind the span where drawn.
    TextItemType type = TextItemType::text;
    /// 32-bit ARGB colour of the characters.
    std::uint32_t color = 0xFFFFFFFF;
    /// What a tap opens ("mailto:…" for e-mail runs); empty for spans that are not links.
    std::string link;
    /// Show the pointing-hand cursor over the span.
    bool pointingCursor = false;

    bool operator==(const TextSpan&) const = default;
};

class ToolsRichText {
public:
    /// The design's colour for one choice per preset, like the design service's configSwitch:
    /// given the colour field names for basic, classic and modern, the active preset's colour.
    using ColorSwitch = std::function<std::uint32_t(
        std::string_view basic, std::string_view classic, std::string_view modern)>;

    /// Colour markers with their kinds, in the order they are split.
    static const std::vector<std::pair<std::string_view, TextItemType>>& colorMarkers();

    /// Removes the hidden sections and yields one run of kind text.
    static std::vector<TextItem> prepareText(std::string_view text);
    /// Splits every run of kind text at "!code!" pairs.
    static void splitByPromocode(std::vector<TextItem>& runs);
    /// Splits every run of kind text at each colour marker, in the order of colorMarkers().
    static void splitByColors(std::vector<TextItem>& runs);
    /// Splits every run of kind text at the marker (any letter case): odd-numbered pieces get
    /// the marker's kind, empty pieces are dropped; a run without the marker, or with nothing but
    /// markers, stays as it was.
    static void splitByMarker(std::vector<TextItem>& runs, std::string_view marker,
                              TextItemType type);

    /// prepareText, splitByPromocode, splitByColors.
    static std::vector<TextItem> splitMarkedText(std::string_view text);
    /// A promotion name as runs: an empty code pair dropped, leading white space removed, "\n"
    /// and "/n" written as line breaks ("/n" not inside a web address: "site.ru/novinki" stays
    /// whole), a leading code followed by a space put on its own line,
    /// at most lineLimit lines when lineLimit > 0, then splitMarkedText.
    static std::vector<TextItem> splitPromotionName(std::string_view name, int lineLimit);

    /// Spans for drawing: upper-cased when upperCase is set; kind text and the colour kinds in
    /// baseColor (white when absent); promotion codes, accents and links in the design's general
    /// colour taken through colorSwitch; links carry their target and the pointing cursor.
    static std::vector<TextSpan> buildSpans(const std::vector<TextItem>& runs,
                                            std::optional<std::uint32_t> baseColor, bool upperCase,
                                            const ColorSwitch& colorSwitch);

    /// Makes the spaces inside prices unbreakable ("1 200 ₽" → "1\u00A0200\u00A0₽") so a
    /// price in a dish name stays on one line.
    static std::string prepareDishName(std::string_view text);
};

}  // namespace vitrel::app::models
