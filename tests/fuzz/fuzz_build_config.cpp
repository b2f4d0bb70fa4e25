// The brand's build configuration file ("build_config.json"): read as JSON and decoded. A
// decoded configuration written out and decoded again is the same configuration.

#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "app/branding/design/BuildConfig.h"
#include "support/format/OutsideJson.h"

using vitrel::app::branding::BuildConfig;
using vitrel::support::format::JsonFormatError;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BuildConfig config;
    try {
        config = BuildConfig::fromJson(
            vitrel::support::format::parseOutsideJson(vitrel::fuzz::asText(data, size)));
    } catch (const JsonFormatError&) {
        return 0;
    }
    VITREL_FUZZ_CHECK(BuildConfig::fromJson(config.toJson()) == config);
    (void)config.getTranslate("orderTitle");
    return 0;
}
