// The entry point of every outside JSON text, read both ways: into a tree and into a tape. Both
// refuse the same texts (but for a number beyond a double, which the tape refuses only when it
// is read), agree on what they accept, and a tree written out reads back the same.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzInput.h"
#include "support/format/JsonTape.h"
#include "support/format/JsonValueRef.h"
#include "support/format/OutsideJson.h"

using vitrel::support::format::Json;
using vitrel::support::format::JsonFormatError;
using vitrel::support::format::JsonTape;
using vitrel::support::format::JsonValueRef;

namespace {

bool sameValue(JsonValueRef tape, const Json& tree) {
    if (tree.is_null()) return tape.isNull();
    if (tree.is_boolean()) return tape.isBoolean() && tape.boolean() == tree.get<bool>();
    if (tree.is_string())
        return tape.isString() && tape.string() == tree.get_ref<const std::string&>();
    if (tree.is_number()) return tape.isNumber() && tape.real() == tree.get<double>();
    if (tree.is_array()) {
        if (!tape.isArray() || tape.size() != tree.size()) return false;
        bool same = true;
        std::size_t i = 0;
        tape.forEachElement(
            [&](JsonValueRef element) { same = same && sameValue(element, tree[i++]); });
        return same;
    }
    if (!tape.isObject()) return false;
    // A repeated key: the tape keeps every copy, the tree one; its last value is what both
    // give through field().
    bool same = true;
    tape.forEachMember([&](std::string_view key, JsonValueRef) {
        same = same && tree.contains(std::string(key));
    });
    for (const auto& [key, value] : tree.items()) {
        const std::optional<JsonValueRef> member = tape.field(key);
        if (value.is_null()) {
            same = same && !member;
        } else {
            same = same && member && sameValue(*member, value);
        }
    }
    return same;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = vitrel::fuzz::asText(data, size);
    std::optional<Json> tree;
    bool treeDeferred = false;
    try {
        tree = vitrel::support::format::parseOutsideJson(text);
    } catch (const JsonFormatError& e) {
        treeDeferred = vitrel::fuzz::refusedForNumberBeyondDouble(e);
    }
    JsonTape tape;
    bool tapeRead = true;
    try {
        vitrel::support::format::parseOutsideJson(text, tape);
    } catch (const JsonFormatError&) {
        tapeRead = false;
    }
    VITREL_FUZZ_CHECK(tree.has_value() == tapeRead || (tapeRead && treeDeferred));
    VITREL_FUZZ_CHECK(vitrel::support::format::tryParseOutsideJson(text).has_value() ==
                      tree.has_value());
    if (!tree) return 0;
    VITREL_FUZZ_CHECK(sameValue(tape.root(), *tree));
    const std::string written = tree->dump();
    VITREL_FUZZ_CHECK(vitrel::support::format::parseOutsideJson(written) == *tree);
    return 0;
}
