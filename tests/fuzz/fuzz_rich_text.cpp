// The markup of promotion names and other texts from the POS side and the brand: colour marker
// pairs, promotion code pairs, hidden sections and line breaks, down to the spans drawn. The
// first byte picks the line limit and the letter case; the rest is the text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzInput.h"
#include "app/models/ToolsRichText.h"

using vitrel::app::models::TextItem;
using vitrel::app::models::ToolsRichText;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int lineLimit = data[0] % 5;
    const bool upperCase = (data[0] & 0x80) != 0;
    const std::string_view text = vitrel::fuzz::asText(data + 1, size - 1);
    const auto colorSwitch = [](std::string_view, std::string_view, std::string_view) {
        return 0xFFD1B155u;
    };

    const std::vector<TextItem> name = ToolsRichText::splitPromotionName(text, lineLimit);
    (void)ToolsRichText::buildSpans(name, std::nullopt, upperCase, colorSwitch);
    const std::vector<TextItem> marked = ToolsRichText::splitMarkedText(text);
    (void)ToolsRichText::buildSpans(marked, 0xFF101010u, upperCase, colorSwitch);
    const std::string dish = ToolsRichText::prepareDishName(text);
    // Only blanks turn into no-break spaces, so the text can only grow.
    VITREL_FUZZ_CHECK(dish.size() >= text.size());
    return 0;
}
