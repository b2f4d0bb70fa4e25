// The translation table file of the brand ("translate.txt"): a tab-separated table with a
// header line. Any contents are read; lines that do not read are reported, never fatal.

#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "app/branding/text/TranslatorService.h"

using vitrel::app::branding::TranslatorService;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = TranslatorService::parse(vitrel::fuzz::asText(data, size));
    for (const auto& row : result.rows) VITREL_FUZZ_CHECK(row.key.size() <= size);
    return 0;
}
