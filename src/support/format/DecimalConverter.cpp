#include "support/format/DecimalConverter.h"

#include "support/format/ExactNumber.h"

namespace vitrel::support::format {

Decimal DecimalConverter::fromJson(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return Decimal();
        case Json::value_t::number_integer:
            return Decimal(value.get<std::int64_t>());
        case Json::value_t::number_unsigned:
            return Decimal(value.get<std::uint64_t>());
        case Json::value_t::number_float:
            return Decimal::fromDouble(value.get<double>());
        case Json::value_t::string:
            return Decimal::parse(value.get_ref<const std::string&>());
        case Json::value_t::binary:
            if (ExactNumber::is(value)) return Decimal::parse(ExactNumber::text(value));
            break;
        default:
            break;
    }
    throw JsonFormatError(std::string("expected a decimal, got ") + value.type_name());
}

Json DecimalConverter::toJson(const Decimal& value) { return value.toString(); }

}  // namespace vitrel::support::format
