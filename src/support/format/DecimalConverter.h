#pragma once
// Reads and writes exact decimals (money, quantities) in JSON records.

#include "support/format/Decimal.h"
#include "support/format/Json.h"
#include "support/format/JsonValueRef.h"

namespace vitrel::support::format {

class DecimalConverter {
public:
    /// null → 0; an integer → exactly that integer; a real → the text it was written as when the
    /// document kept it (JsonTape, ExactNumber), else the shortest text that reads back as the
    /// same double ("0.1", never 0.1000000000000000055…); a string → parsed as a decimal.
    /// Anything else, or a malformed text, throws JsonFormatError.
    static Decimal fromJson(JsonValueRef value);
    /// The decimal as a JSON string in its plain text form ("12.5").
    static Json toJson(const Decimal& value);
};

}  // namespace vitrel::support::format
