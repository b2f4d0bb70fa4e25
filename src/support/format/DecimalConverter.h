#pragma once
// Reads and writes exact decimals (money, quantities) in JSON records.

#include "support/format/Decimal.h"
#include "support/format/Json.h"

namespace vitrel::support::format {

class DecimalConverter {
public:
    /// null → 0; an integer → exactly that integer; a real → the shortest text that reads back as
    /// the same double ("0.1", never 0.1000000000000000055…); an ExactNumber → its text; a string
    /// → parsed as a decimal. Anything else, or a malformed text, throws JsonFormatError.
    static Decimal fromJson(const Json& value);
    /// The decimal as a JSON string in its plain text form ("12.5").
    static Json toJson(const Decimal& value);
};

}  // namespace vitrel::support::format
