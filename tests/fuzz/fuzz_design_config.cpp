// The brand's design configuration: read as JSON and decoded, then laid over another design
// the way a per-language override is. A decoded design written out and decoded again is the
// same design.

#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "app/branding/design/DesignConfig.h"
#include "support/format/OutsideJson.h"

using vitrel::app::branding::DesignConfig;
using vitrel::support::format::Json;
using vitrel::support::format::JsonFormatError;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Json json;
    try {
        json = vitrel::support::format::parseOutsideJson(vitrel::fuzz::asText(data, size));
    } catch (const JsonFormatError&) {
        return 0;
    }
    DesignConfig config;
    try {
        config = DesignConfig::fromJson(json);
    } catch (const JsonFormatError&) {
        return 0;
    }
    VITREL_FUZZ_CHECK(DesignConfig::fromJson(config.toJson()) == config);
    (void)config.isDefaultUpperCase();
    (void)config.getProductImageShape();
    if (json.is_object()) {
        try {
            (void)DesignConfig().copyWithJson(json);
        } catch (const JsonFormatError&) {
        }
    }
    return 0;
}
