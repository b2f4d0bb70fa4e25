// The brand's design configuration file: read as JSON, decoded, themed and layered over the
// defaults the way the design service builds the design of the screens. A decoded design
// written out and decoded again is the same design.

#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "app/branding/design/DesignConfig.h"
#include "app/branding/design/ServiceMirvelDesign.h"
#include "support/format/OutsideJson.h"

using vitrel::app::branding::DesignConfig;
using vitrel::app::branding::ServiceMirvelDesign;
using vitrel::support::format::Json;
using vitrel::support::format::JsonFormatError;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ServiceMirvelDesign service;
    DesignConfig config;
    try {
        config = DesignConfig::fromJson(
            vitrel::support::format::parseOutsideJson(vitrel::fuzz::asText(data, size)));
    } catch (const JsonFormatError&) {
        return 0;
    }
    VITREL_FUZZ_CHECK(DesignConfig::fromJson(config.toJson()) == config);
    try {
        const DesignConfig built = service.createDesignConfig(config);
        (void)built.isDefaultUpperCase();
        (void)built.getProductImageShape();
    } catch (const JsonFormatError&) {
    }
    return 0;
}
