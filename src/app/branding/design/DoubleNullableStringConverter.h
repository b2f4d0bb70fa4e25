#pragma once
// Numbers of the design configuration: integers and reals are taken as they are; anything else
// is read from its text form with every blank removed, and is absent when that fails.

#include <optional>

#include "support/format/Json.h"

namespace vitrel::app::branding {

class DoubleNullableStringConverter {
public:
    static std::optional<double> fromJson(const support::format::Json& json);
    /// The number, or null when absent.
    static support::format::Json toJson(std::optional<double> value);
};

}  // namespace vitrel::app::branding
