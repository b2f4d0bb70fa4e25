// Money from outside text: the decimal reader and the price formatter of the screens. The text
// reads as a decimal or is refused; a decimal's plain text reads back as the same decimal; the
// formatter takes any decimal and any double (the first eight bytes) without failing.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "FuzzInput.h"
#include "support/format/Decimal.h"
#include "support/format/ToolsMapper.h"

using vitrel::support::format::Decimal;
using vitrel::support::format::ToolsMapper;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= sizeof(double)) {
        double number = 0;
        std::memcpy(&number, data, sizeof number);
        (void)ToolsMapper::roundPrice_optionalDot(number);
        (void)ToolsMapper::roundPrice_twoAfterDot(number);
        (void)ToolsMapper::twoAfterDot(number);
    }
    const std::optional<Decimal> decimal = Decimal::tryParse(vitrel::fuzz::asText(data, size));
    if (!decimal) return 0;
    const std::string text = decimal->toString();
    VITREL_FUZZ_CHECK(Decimal::parse(text) == *decimal);
    const std::string price = ToolsMapper::roundPrice_optionalDot(*decimal);
    VITREL_FUZZ_CHECK(!price.empty());
    (void)ToolsMapper::roundPrice_twoAfterDot(*decimal);
    (void)(*decimal * *decimal + *decimal - Decimal(1));
    (void)decimal->toDouble();
    return 0;
}
