// The order context of the POS side, decoded as the display decodes it (straight from the
// text) and through a JSON tree: both refuse the same texts (but for a number beyond a double in
// a value the context does not read, which only the tree refuses), and an accepted context
// written out and read again is the same context.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "FuzzInput.h"
#include "app/models/AppContext.h"
#include "support/format/OutsideJson.h"

using vitrel::app::models::AppContext;
using vitrel::support::format::Json;
using vitrel::support::format::JsonFormatError;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = vitrel::fuzz::asText(data, size);
    std::optional<AppContext> fromText;
    try {
        fromText = AppContext::fromJsonText(text);
    } catch (const JsonFormatError&) {
    }
    std::optional<AppContext> fromTree;
    bool treeDeferred = false;
    try {
        fromTree = AppContext::fromJson(vitrel::support::format::parseOutsideJson(text));
    } catch (const JsonFormatError& e) {
        treeDeferred = vitrel::fuzz::refusedForNumberBeyondDouble(e);
    }
    VITREL_FUZZ_CHECK(fromText.has_value() == fromTree.has_value() || (fromText && treeDeferred));
    if (!fromText) return 0;
    const Json written = fromText->toJson();
    VITREL_FUZZ_CHECK(AppContext::fromJson(written) == *fromText);
    VITREL_FUZZ_CHECK(AppContext::fromJsonText(written.dump()) == *fromText);
    (void)fromText->isPaymentScreen();
    return 0;
}
