/*
 * Hands number reading to the shared ToolsMapper and does the writing itself, where an empty
 * optional becomes a default-built Json, which is null.
 */
#include "app/branding/design/DoubleNullableStringConverter.h"

#include "support/format/ToolsMapper.h"

namespace vitrel::app::branding {

using support::format::Json;

std::optional<double> DoubleNullableStringConverter::fromJson(const Json& json) {
    return support::format::ToolsMapper::asDoubleNullable(json);
}

Json DoubleNullableStringConverter::toJson(std::optional<double> value) {
    return value ? Json(*value) : Json();
}

}  // namespace vitrel::app::branding
