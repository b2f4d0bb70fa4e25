// The envelope of a queue message ("method" and "data"), decoded as the display decodes it
// (straight from the text) and through a JSON tree: both refuse the same bodies (but for a
// number beyond a double in a value the message does not read, which only the tree refuses), and
// an accepted message written out and read again is the same message.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "FuzzInput.h"
#include "app/models/queue/RabbitMessage.h"
#include "support/format/OutsideJson.h"

using vitrel::app::models::RabbitMessage;
using vitrel::support::format::Json;
using vitrel::support::format::JsonFormatError;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = vitrel::fuzz::asText(data, size);
    std::optional<RabbitMessage> fromText;
    try {
        fromText = RabbitMessage::fromJsonText(text);
    } catch (const JsonFormatError&) {
    }
    std::optional<RabbitMessage> fromTree;
    bool treeDeferred = false;
    try {
        fromTree = RabbitMessage::fromJson(vitrel::support::format::parseOutsideJson(text));
    } catch (const JsonFormatError& e) {
        treeDeferred = vitrel::fuzz::refusedForNumberBeyondDouble(e);
    }
    VITREL_FUZZ_CHECK(fromText.has_value() == fromTree.has_value() || (fromText && treeDeferred));
    if (!fromText) return 0;
    const Json written = fromText->toJson();
    VITREL_FUZZ_CHECK(RabbitMessage::fromJson(written) == *fromText);
    (void)fromText->isGsUpdateContext();
    (void)fromText->isConfigUpdate();
    return 0;
}
